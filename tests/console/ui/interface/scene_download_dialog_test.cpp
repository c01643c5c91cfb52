// The scene download dialog through its real widgets, opened from the main window's button.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "console/ui/interface/box_dialogs.h"
#include "console/ui/interface/scene_download_dialog.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SceneDownloadDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    console().status().usbConnected = true;
  }

  // Clicks the main window's "下载场景" and runs `inDialog` on the dialog while it is open, then
  // closes it.
  void OpenDownload(const std::function<void(SceneDownloadDialog&)>& inDialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<SceneDownloadDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the download dialog is open";
      inDialog(*dialog);
      ran = true;
      dialog->reject();
    });
    QAbstractButton* button = MainWindowButton(QStringLiteral("下载场景"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
  }

  // The button on the main window itself (the dialog has one of the same name).
  QAbstractButton* MainWindowButton(const QString& text) const {
    for (auto* button : window->findChildren<QAbstractButton*>()) {
      if (button->text() == text && button->window() == window.get()) return button;
    }
    return nullptr;
  }

  // Picks `index` in a list with the keyboard, as the operator would.
  static void Choose(QComboBox* list, int index) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), index);
  }

  std::vector<Bytes> SceneCommands() const {
    std::vector<Bytes> out;
    for (const auto& c : device.Commands())
      if (c.code == 6) out.emplace_back(c.buffer.begin(), c.buffer.begin() + 5);
    return out;
  }
};

TEST_F(SceneDownloadDialogTest, ClicksBuildTheBufferTheBoxGets) {
  device.ClearRecords();
  OpenDownload([&](SceneDownloadDialog& dialog) {
    EXPECT_TRUE(dialog.modeRadio(StoredSceneMode::Loop)->isChecked());
    EXPECT_EQ(dialog.holdList()->count(), 28);
    EXPECT_EQ(dialog.fadeList()->count(), 29);
    EXPECT_EQ(dialog.holdList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(dialog.fadeList()->currentText(), QStringLiteral("1"));
    Choose(dialog.holdList(), 2);  // 0.3 s
    Choose(dialog.fadeList(), 0);  // 0 s
    port.QueueAsk(true);
    QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
  });
  EXPECT_EQ(SceneCommands(), (std::vector<Bytes>{{2, 0, 0, 0, 3}}));
  EXPECT_EQ(port.LastMessage().text, "下载完成! USB-DMX512会重启 !");
}

TEST_F(SceneDownloadDialogTest, ReopeningShowsTheLoopRadioAgain) {
  OpenDownload([&](SceneDownloadDialog& dialog) {
    QTest::mouseClick(dialog.modeRadio(StoredSceneMode::Static), Qt::LeftButton);
    EXPECT_TRUE(dialog.modeRadio(StoredSceneMode::Static)->isChecked());
    Choose(dialog.holdList(), 27);
  });
  device.ClearRecords();
  OpenDownload([&](SceneDownloadDialog& dialog) {
    EXPECT_TRUE(dialog.modeRadio(StoredSceneMode::Loop)->isChecked());
    EXPECT_EQ(dialog.holdList()->currentText(), QStringLiteral("1"));
    port.QueueAsk(true);
    QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
  });
  EXPECT_EQ(SceneCommands(), (std::vector<Bytes>{{2, 0, 10, 0, 10}}));
}

TEST_F(SceneDownloadDialogTest, WithoutABoxTheButtonOnlySaysSo) {
  device.SetConnected(false);
  console().status().usbConnected = false;
  QTest::mouseClick(MainWindowButton(QStringLiteral("下载场景")), Qt::LeftButton);
  EXPECT_EQ(port.LastMessage().text, "未找到USB-NET-DMX512 !");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace tavir
