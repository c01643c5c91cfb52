#include "console/core/remote/qr_code.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace tavir {

std::optional<QrMatrix> QrCodeOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string terminated(text);
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(terminated.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  QrMatrix matrix{code->width, std::vector<bool>(static_cast<std::size_t>(code->width) * code->width)};
  // Bit 0 of each of libqrencode's bytes is the module's colour; the others describe its role.
  for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

}  // namespace tavir
