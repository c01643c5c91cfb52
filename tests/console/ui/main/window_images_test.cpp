#include "console/ui/main/window_images.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "console/ui/main/banner_widget.h"
#include "console/ui/main/fader_panel.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// How many pixels of `pixmap` are not fully transparent.
int PaintedPixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return painted;
}

bool SamePicture(const QPixmap& a, const QPixmap& b) {
  return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32) ==
                            b.toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(WindowImages, EveryPictureDrawsSomething) {
  for (int image = 0; image <= static_cast<int>(ButtonImage::About); ++image) {
    const QPixmap pixmap = SvgPixmap(ButtonImageResource(static_cast<ButtonImage>(image)), 20, 20);
    ASSERT_FALSE(pixmap.isNull()) << "button image " << image;
    EXPECT_GT(PaintedPixels(pixmap), 20) << "button image " << image;
    EXPECT_LT(PaintedPixels(pixmap), 400) << "button image " << image << " keeps a transparent background";
  }
  for (const char* name : {"status_connected", "status_disconnected", "program_icon", "logo", "banner",
                           "cursor_control", "cursor_window"}) {
    EXPECT_GT(PaintedPixels(SvgPixmap(WindowImageResource(name), 32, 32)), 20) << name;
  }
  EXPECT_FALSE(SamePicture(StatusPixmap(true), StatusPixmap(false)));
  EXPECT_TRUE(SvgPixmap(WindowImageResource("no_such_picture"), 20, 20).isNull());
}

class WindowPicturesTest : public testing::MainWindowFixture {};

TEST_F(WindowPicturesTest, TheButtonsCarryTheirIcons) {
  const char* const withIcons[] = {"插入场景", "删除场景", "播放场景", "暂停",     "停止",
                                   "打开程序", "保存程序", "下载场景", "黑场",     "播控列表",
                                   "RGB控制",  "无线设置", " 3D模拟",  "选灯组控", "关于"};
  for (const char* text : withIcons) {
    QAbstractButton* button = ButtonWithText(QString::fromUtf8(text));
    ASSERT_NE(button, nullptr) << text;
    EXPECT_FALSE(button->icon().isNull()) << text;
  }
  for (const char* text : {" XY控制", "通道集控", "编辑列表", "ALL-->255"}) {
    ASSERT_NE(ButtonWithText(QString::fromUtf8(text)), nullptr) << text;
    EXPECT_TRUE(ButtonWithText(QString::fromUtf8(text))->icon().isNull()) << text;
  }
}

TEST_F(WindowPicturesTest, TheBlackoutButtonsPictureChangesWithItsText) {
  QAbstractButton* button = ButtonWithText(QStringLiteral("黑场"));
  ASSERT_NE(button, nullptr);
  const QPixmap dark = ButtonIcon(ButtonImage::Blackout).pixmap(kButtonIconPixels);
  const QPixmap lit = ButtonIcon(ButtonImage::BlackoutRestore).pixmap(kButtonIconPixels);
  ASSERT_FALSE(SamePicture(dark, lit));
  EXPECT_TRUE(SamePicture(button->icon().pixmap(kButtonIconPixels), dark));
  struct Step {
    const char* text;
    const QPixmap& picture;
  };
  for (const Step& step : {Step{"恢复", lit}, Step{"黑场", dark}, Step{"恢复", lit}}) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == QString::fromUtf8(step.text); }, testing::kWaitMs))
        << step.text;
    EXPECT_TRUE(SamePicture(button->icon().pixmap(kButtonIconPixels), step.picture)) << step.text;
  }
  EXPECT_TRUE(console().pump().blackout());
}

TEST_F(WindowPicturesTest, TheBannerSpansTheTopBehindTheTopRow) {
  auto* banner = window->findChild<BannerWidget*>();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(banner->width(), banner->parentWidget()->width());
  for (const char* text : {"选灯组控", "关于"}) {
    EXPECT_TRUE(banner->isAncestorOf(ButtonWithText(QString::fromUtf8(text)))) << text;
  }
  EXPECT_FALSE(banner->isAncestorOf(ButtonWithText(QStringLiteral("播放场景"))));
}

TEST_F(WindowPicturesTest, TheStatusIconFollowsTheConnection) {
  auto* icon = window->findChild<QLabel*>(QStringLiteral("statusIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(SamePicture(icon->pixmap(), StatusPixmap(false))) << "not connected until the first poll";
  for (const bool connected : {true, false, true}) {
    device.SetConnected(connected);
    console().statusPoll().Tick(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SamePicture(icon->pixmap(), StatusPixmap(connected)); },
                                testing::kWaitMs))
        << "connected " << connected;
  }
}

TEST_F(WindowPicturesTest, ButtonsAndScrollBarsHaveTheirOwnCursor) {
  const QPixmap control = ControlCursor().pixmap();
  const QPixmap other = WindowCursor().pixmap();
  ASSERT_FALSE(SamePicture(control, other));
  EXPECT_TRUE(SamePicture(window->cursor().pixmap(), other));
  QWidget* const overControls[] = {ButtonWithText(QStringLiteral("播放场景")),
                                   ButtonWithText(QStringLiteral("1   32")), window->faderPanel()->fader(0),
                                   window->faderPanel()->channelScroller(),
                                   window->faderPanel()->masterFader()};
  for (QWidget* widget : overControls) {
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(SamePicture(widget->cursor().pixmap(), control)) << widget->metaObject()->className();
    EXPECT_NE(widget->cursor().hotSpot(), window->cursor().hotSpot());
  }
  QWidget* label = window->faderPanel()->levelLabel(0);
  EXPECT_TRUE(SamePicture(label->cursor().pixmap(), other)) << "other controls take the window's cursor";
}

TEST_F(WindowPicturesTest, TheAboutBoxShowsTheIconTheLogoAndTheVersion) {
  QString title;
  bool iconShown = false;
  bool logoShown = false;
  QStringList texts;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    auto* icon = box->findChild<QLabel*>(QStringLiteral("programIcon"));
    auto* logo = box->findChild<QLabel*>(QStringLiteral("logo"));
    iconShown = icon != nullptr && PaintedPixels(icon->pixmap()) > 0;
    logoShown = logo != nullptr && PaintedPixels(logo->pixmap()) > 0;
    for (auto* label : box->findChildren<QLabel*>()) texts << label->text();
    box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  MenuItem(QStringLiteral("关于(&A)"))->trigger();
  EXPECT_EQ(title, QStringLiteral("关于TAVIR"));
  EXPECT_TRUE(iconShown);
  EXPECT_TRUE(logoShown);
  EXPECT_TRUE(texts.contains(QStringLiteral("TAVIR V3.3.2.6")));
  EXPECT_FALSE(window->windowIcon().isNull());
}

}  // namespace
}  // namespace tavir
