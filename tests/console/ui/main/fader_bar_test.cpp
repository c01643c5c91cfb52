#include "console/ui/main/fader_bar.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "console/ui/main/skin.h"

namespace tavir {
namespace {

QRect Part(FaderBar& bar, QStyle::SubControl control) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
}

QColor PixelAt(FaderBar& bar, QPoint point) {
  return bar.grab().toImage().pixelColor(point);
}

class FaderBarTest : public testing::Test {
 protected:
  void SetUp() override {
    bar.setRange(0, 255);
    bar.setPageStep(5);
    bar.setValue(64);
    bar.resize(18, 120);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  }
  FaderBar bar;
};

TEST_F(FaderBarTest, TheMarkColourFillsThePageAreaAndTheHandleStaysVisibleOnIt) {
  const QPoint page = Part(bar, QStyle::SC_ScrollBarAddPage).center();
  const QPoint handle = Part(bar, QStyle::SC_ScrollBarSlider).center();
  ASSERT_FALSE(Part(bar, QStyle::SC_ScrollBarAddPage).isEmpty());

  const QColor plain = PixelAt(bar, page);
  for (const QColor& mark : {kSelectedFaderColour, kFixtureMarkColour1, kFixtureMarkColour2}) {
    bar.SetMarkColour(mark);
    EXPECT_EQ(PixelAt(bar, page), mark) << mark.name().toStdString();
    EXPECT_NE(PixelAt(bar, handle), mark) << "the handle is drawn over the mark";
  }
  bar.SetMarkColour(std::nullopt);
  EXPECT_EQ(PixelAt(bar, page), plain);
  EXPECT_NE(plain, kFixtureMarkColour1);
}

TEST_F(FaderBarTest, TheDrawnHandleAndArrowsAnswerTheMouse) {
  const QRect handle = Part(bar, QStyle::SC_ScrollBarSlider);
  ASSERT_FALSE(handle.isEmpty());
  // The handle is drawn in its own colour: there is where a press takes hold of it.
  EXPECT_NE(PixelAt(bar, handle.center()), PixelAt(bar, Part(bar, QStyle::SC_ScrollBarAddPage).center()));
  QTest::mousePress(&bar, Qt::LeftButton, {}, handle.center());
  QTest::mouseMove(&bar, handle.center() + QPoint(0, 30));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, handle.center() + QPoint(0, 30));
  EXPECT_GT(bar.value(), 64) << "dragging the handle down moves the fader";

  const int before = bar.value();
  QTest::mouseClick(&bar, Qt::LeftButton, {}, Part(bar, QStyle::SC_ScrollBarSubLine).center());
  EXPECT_EQ(bar.value(), before - 1) << "the upper arrow steps once";
}

}  // namespace
}  // namespace tavir
