#include "console/core/remote/qr_code.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

// The finder pattern in a corner: a dark 7×7 ring, a light ring, a dark 3×3 centre.
bool HasFinderAt(const QrMatrix& code, int left, int top) {
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      if (code.at(left + x, top + y) != (ring != 2)) return false;
    }
  }
  return true;
}

TEST(QrCode, EncodesTheAddressWithItsFinderPatterns) {
  const auto code = QrCodeOf("http://192.168.1.20:9090/#key=0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(code.has_value());
  // Version n is 17 + 4n modules wide; 62 bytes at level M need version 4.
  EXPECT_EQ(33, code->size);
  EXPECT_EQ(static_cast<std::size_t>(code->size * code->size), code->dark.size());
  EXPECT_TRUE(HasFinderAt(*code, 0, 0));
  EXPECT_TRUE(HasFinderAt(*code, code->size - 7, 0));
  EXPECT_TRUE(HasFinderAt(*code, 0, code->size - 7));
  EXPECT_FALSE(HasFinderAt(*code, code->size - 7, code->size - 7));
}

TEST(QrCode, DifferentTextsDifferentCodesAndNoneForTheImpossible) {
  EXPECT_NE(*QrCodeOf("http://127.0.0.1:9090/#key=a"), *QrCodeOf("http://127.0.0.1:9090/#key=b"));
  EXPECT_FALSE(QrCodeOf("").has_value());
  EXPECT_FALSE(QrCodeOf(std::string(4000, 'x')).has_value());
}

}  // namespace
}  // namespace tavir
