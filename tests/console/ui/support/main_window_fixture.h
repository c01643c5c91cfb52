#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "console/ui/main/fader_panel.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/window_animation.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

inline constexpr int kWaitMs = 5000;

// A console window on a fake box with a scripted operator, shown without animations; tests that
// want the animations switch them back on.
class MainWindowFixture : public ::testing::Test {
 protected:
  TempDir folder;
  FakeDmxDevice device;
  ScriptedOperator port;
  std::unique_ptr<CVxUSBDMXDlg> window;

  void SetUp() override {
    device.SetConnected(true);
    window = std::make_unique<CVxUSBDMXDlg>(folder.path(), device, 1, &port);
    window->animation().SetDurations(0, 0);
    window->show();
  }
  void TearDown() override {
    window->ExitWithoutQuestion();
    window.reset();
  }

  Console& console() { return window->console(); }
  FaderPanel& faders() { return *window->faderPanel(); }
  std::uint8_t Output(int universe, int channel) {
    return console().show().outputUniverses()[universe][channel];
  }
  void Key(int key) { QTest::keyClick(window.get(), static_cast<Qt::Key>(key)); }

  // The window's button with `text`; null when there is none.
  QAbstractButton* ButtonWithText(const QString& text) const {
    for (auto* button : window->findChildren<QAbstractButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }
  // The menu item with `text`; null when there is none.
  QAction* MenuItem(const QString& text) const {
    for (auto* action : window->findChildren<QAction*>()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  // Chooses the menu item and runs `inDialog` while the modal dialog of type `Dialog` it opens is
  // active; the dialog is closed afterwards if `inDialog` left it open.
  template <typename Dialog>
  void WithDialogOf(const QString& menuItem, const std::function<void(Dialog&)>& inDialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the dialog of " << menuItem.toStdString() << " is open";
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      inDialog(*dialog);
      ran = true;
      if (dialog->isVisible()) dialog->close();
    });
    QAction* item = MenuItem(menuItem);
    ASSERT_NE(item, nullptr) << menuItem.toStdString();
    item->trigger();
    EXPECT_TRUE(ran);
  }
};

}  // namespace tavir::testing
