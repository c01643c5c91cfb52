#include "console/core/show/scene_time.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

TEST(SecondsToHundredths, RoundsHalvesUpAndTreatsNonNumbersAsZero) {
  struct Case {
    const char* text;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"0.7", 70},   {"0.03", 3},  {" 0.1", 10},   {"1", 100},   {"1.5", 150},     {"300", 30000},
      {"0.015", 2},  {"0.004", 0}, {"0.005", 1},   {"abc", 0},   {"", 0},          {"-2", 0},
      {"12abc", 1200}, {"655.35", 65535}, {"9999", 65535}, {"2.675", 268},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsToHundredths(c.text), c.expected) << "text '" << c.text << "'";
}

TEST(TimeTexts, FormatsSecondsAndTimePoints) {
  EXPECT_EQ(FormatSecondsTwoDecimals(100), "1.00");
  EXPECT_EQ(FormatSecondsTwoDecimals(50), "0.50");
  EXPECT_EQ(FormatSecondsOneDecimal(50), " 0.5");
  EXPECT_EQ(FormatTimePoint(0), "00:00.00");
  EXPECT_EQ(FormatTimePoint(150), "00:01.50");
  EXPECT_EQ(FormatTimePoint(6000 + 4512), "01:45.12");
  EXPECT_EQ(FormatTimePoint(60u * 6000u), "60:00.00");
}

TEST(TimeLists, HoldAndFadeListsHaveTheirItemsInOrder) {
  const auto& hold = HoldListTexts();
  ASSERT_EQ(hold.size(), 41u);
  EXPECT_EQ(hold.front(), "0.03");
  EXPECT_EQ(hold[6], "0.09");
  EXPECT_EQ(hold[7], " 0.1");
  EXPECT_EQ(hold[15], " 0.9");
  EXPECT_EQ(hold[kDefaultHoldItem], "1");
  EXPECT_EQ(hold[17], " 1.5");
  EXPECT_EQ(hold[24], "5");
  EXPECT_EQ(hold[30], "20");
  EXPECT_EQ(hold.back(), "300");

  const auto& fade = FadeListTexts();
  ASSERT_EQ(fade.size(), 35u);
  EXPECT_EQ(fade.front(), "0");
  EXPECT_EQ(fade[kDefaultFadeItem], "1");
  EXPECT_EQ(fade[11], " 1.5");
  EXPECT_EQ(fade.back(), "300");
  // Every list item converts to the time it names.
  EXPECT_EQ(SecondsToHundredths(hold[0]), 3);
  EXPECT_EQ(SecondsToHundredths(hold[13]), 70);
  EXPECT_EQ(SecondsToHundredths(fade[1]), 10);
}

}  // namespace
}  // namespace tavir
