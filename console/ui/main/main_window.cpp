/*
 * Builds and runs the console's main window. The constructor makes the operator port, the router
 * and the Console. It then builds the rows and menus, starts the console, reads the stored
 * settings into the controls, and starts the status timer and the remote servers. Keys reach one
 * table, HandleKey, both through the window's own key handler and through an application-wide
 * event filter; that filter also turns every wheel event over the window into grid scrolling.
 * Closing takes two passes: an unconfirmed close asks, stops playback and lets the window shrink
 * away, and the confirmed close that follows shuts the console down. The skin and the scroll-bar
 * mode are each written to the setup section when chosen and read back at start-up.
 */
#include "console/ui/main/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "console/core/base/setting_keys.h"
#include "console/core/control/control_message.h"
#include "console/ui/interface/box_dialogs.h"
#include "console/ui/main/fader_panel.h"
#include "console/ui/main/frame_pacer.h"
#include "console/ui/main/scene_grid_view.h"
#include "console/ui/main/window_animation.h"
#include "console/ui/main/window_images.h"
#include "console/ui/main/window_scroller.h"
#include "console/ui/showlist/show_list_window.h"
#include "console/ui/spreadsheet/spreadsheet_tools.h"
#include "ui_common/qt_operator_port.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kStatusPeriodMs = 400;
constexpr const char* kCloseQuestion = "请先保存编辑过的程序，再关闭！是否关闭程序？";
// The frame can be dragged down to this size whatever the contents need.
constexpr QSize kSmallestFrame{280, 250};
// After the closing "Stop" the worker gets this long to settle before the window goes.
constexpr int kStopSettleMs = 100;

}  // namespace

// Order matters here. The box dialogs and spreadsheet tools must exist before the rows are built,
// because the rows connect buttons to them. ApplyCursors runs last, because it only reaches
// buttons and scroll bars that already exist.
CVxUSBDMXDlg::CVxUSBDMXDlg(std::filesystem::path programFolder, DmxDevice& device, int instanceNumber,
                           OperatorPort* port)
    : QMainWindow(nullptr) {
  // With no port given, the window makes its own and keeps it in ownPort_, so the router always
  // wraps a real port.
  if (port == nullptr) {
    ownPort_ = std::make_unique<QtOperatorPort>(this);
    port = ownPort_.get();
  }
  port_ = port;
  router_ = std::make_unique<OperatorRouter>(*port);
  // engineClock_ fills two of the host's fields. It and router_ are declared before console_, so
  // both are destroyed after the console they are handed to.
  console_ = std::make_unique<Console>(
      ConsoleHost{std::move(programFolder), device, *router_, engineClock_, engineClock_, instanceNumber});
  console_->SetEvents(this);
  console_->files().SetListener(this);
  boxDialogs_ = new BoxDialogs(*console_, this);
  spreadsheetTools_ = new SpreadsheetTools(*console_, *port_, this);

  setWindowTitle(QStringLiteral("%1       DMX%2").arg(QLatin1String(kProgramName)).arg(instanceNumber));
  setObjectName(QStringLiteral("CVxUSBDMXDlg"));
  setWindowIcon(ProgramIcon());
  animation_ = new WindowAnimation(this);
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("centralArea"));
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(BuildTopRow());
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(6, 4, 6, 4);
  outer->addLayout(layout, 1);
  // Made after the top row, whose tool windows therefore read faderPanel_ through a callback
  // rather than at build time.
  faderPanel_ = new FaderPanel(*console_);
  // The pacer exists before the console starts, since every fader refresh request goes through it
  // to ShowFaderFrame.
  faderFrames_ = new FramePacer([this] { ShowFaderFrame(); }, this);
  layout->addWidget(faderPanel_);
  layout->addWidget(BuildProgramming());
  grid_ = new SceneGridView(*console_);
  layout->addWidget(grid_, 1);
  layout->addWidget(BuildBottom());
  scroller_ = new WindowScroller(central);
  setCentralWidget(scroller_);
  setMinimumSize(kSmallestFrame);
  BuildMenus();
  ApplyCursors();

  // These connections keep the faders and the grid on the same channels and universe. A new first
  // channel realigns the grid, a universe chosen in the grid moves the faders, and after a sheet
  // import the faders show the show's current universe and first channel.
  connect(faderPanel_, &FaderPanel::firstChannelChanged, grid_, &SceneGridView::AlignWithFaders);
  connect(grid_, &SceneGridView::batchEditRequested, spreadsheetTools_, &SpreadsheetTools::EditList);
  connect(spreadsheetTools_, &SpreadsheetTools::workbookChosen, this, &QWidget::setWindowTitle);
  connect(spreadsheetTools_, &SpreadsheetTools::sheetImported, this, [this] {
    faderPanel_->ShowChannelsOf(console_->show().currentUniverse, console_->show().firstChannel);
  });
  connect(grid_->gridModel(), &SceneGridModel::universeChanged, faderPanel_, &FaderPanel::FollowUniverse);
  // Queued, so the editor's commit runs from the event loop after the model's signal has returned,
  // not inside it.
  connect(
      grid_->gridModel(), &SceneGridModel::commitRequested, this,
      [this] { console_->editor().PerformPendingCommit(); }, Qt::QueuedConnection);
  // Installed on the whole application, so the filter sees events of every object. eventFilter
  // keeps only those whose top-level window is this one.
  qApp->installEventFilter(this);

  // The name defaults to BLACK and is upper-cased before the lookup, so the stored case does not
  // matter.
  const QString skinName = QtText(console_->settings().ReadString(kSetupSection, "Skin", "BLACK"));
  ShowSkin(SkinFromSetting(skinName.toUpper()));

  // The show list window is made only after Start. The show list button dereferences it, so that
  // button is usable only once construction is done.
  console_->Start();
  // Made at start-up and afterwards only shown and hidden; it reopens the last show list.
  showListWindow_ = new CDialogMusicLightCtr(console_->showList(), this);
  {
    // The boxes show what was read; their handlers, which write the settings, are for the operator.
    const QSignalBlocker blockLoop(loop_);
    const QSignalBlocker blockFollow(fadersFollow_);
    const QSignalBlocker blockPauseScene(pauseScene_);
    loop_->setChecked(console_->engine().loopEnabled());
    fadersFollow_->setChecked(console_->engine().fadersFollow());
    pauseScene_->setChecked(console_->engine().pauseSceneEnabled());
  }
  faderPanel_->ShowFaders();
  faderPanel_->ShowChannelTexts();

  // Every 400 ms the status poll ticks, told whether the window is minimised.
  statusTimer_ = new QTimer(this);
  connect(statusTimer_, &QTimer::timeout, this, [this] { console_->statusPoll().Tick(isMinimized()); });
  statusTimer_->start(kStatusPeriodMs);
  StartRemote();
  resize(kOpeningSize);
  // SetResizableMode stores "1", so the scroll-bar mode returns at every start; any other value,
  // or none, leaves it off.
  if (console_->settings().ReadString(kSetupSection, "WINDOWSIZE", "") == "1") scroller_->EnableScrollBars();
}

void CVxUSBDMXDlg::ShowOpening() {
  animation_->Open(kOpeningSize);
}

// Remote clients stop first, then the filter is removed so no event reaches a window being
// destroyed. The history hook is cleared and the timer stopped, and only then does the console
// shut down.
CVxUSBDMXDlg::~CVxUSBDMXDlg() {
  StopRemote();
  qApp->removeEventFilter(this);
  console_->editor().SetHistoryHook(nullptr);
  statusTimer_->stop();
  console_->Shutdown();
  // The show list dialog lets go of the console's show list before the console goes.
  delete showListWindow_;
}

void CVxUSBDMXDlg::SetResizableMode() {
  (void)console_->settings().WriteString(kSetupSection, "WINDOWSIZE", "1");
  scroller_->EnableScrollBars();
}

// Every button and scroll bar that exists now gets the control cursor; the rest of the window gets
// the window cursor.
void CVxUSBDMXDlg::ApplyCursors() {
  setCursor(WindowCursor());
  const QCursor control = ControlCursor();
  for (auto* button : findChildren<QAbstractButton*>()) button->setCursor(control);
  for (auto* bar : findChildren<QScrollBar*>()) bar->setCursor(control);
}

void CVxUSBDMXDlg::SetSkin(Skin skin) {
  (void)console_->settings().WriteString(kSetupSection, "Skin", SkinSettingName(skin).toStdString());
  ShowSkin(skin);
}

void CVxUSBDMXDlg::ShowSkin(Skin skin) {
  skin_ = skin;
  setStyleSheet(SkinStyleSheet(skin));
}

// Because closeConfirmed_ is set first, closeEvent goes straight to its shutdown branch: no
// question and no animation.
void CVxUSBDMXDlg::ExitWithoutQuestion() {
  closeConfirmed_ = true;
  close();
}

bool CVxUSBDMXDlg::ExternalCommand(const std::string& word) {
  // An unknown word parses to nothing and returns false without touching the engine.
  const auto command = ParseControlWord(word);
  if (!command) return false;
  RunControlCommand(console_->engine(), *command);
  return true;
}

// Trace: the first close finds both flags false. If the operator answers yes, closing_ is set, the
// engine stops, and CloseAnimated runs 100 ms later. A close during that wait returns at closing_
// without asking again. A "no" leaves closing_ false, so the next close asks again.
void CVxUSBDMXDlg::closeEvent(QCloseEvent* event) {
  if (!closeConfirmed_) {
    // The close box: ask, stop, let the window shrink away; the close that follows is confirmed.
    event->ignore();
    if (closing_ || !port_->Ask(kCloseQuestion, windowTitle().toStdString())) return;
    closing_ = true;
    console_->engine().Stop();
    QTimer::singleShot(kStopSettleMs, this, &CVxUSBDMXDlg::CloseAnimated);
    return;
  }
  // Confirmed close: the animation, engine and timer stop before the console shuts down.
  animation_->Stop();
  console_->engine().Stop();
  statusTimer_->stop();
  // Remote clients stop reaching the console before it shuts down.
  StopRemote();
  console_->Shutdown();
  event->accept();
}

void CVxUSBDMXDlg::CloseAnimated() {
  if (!isVisible()) return;  // closed without the question in the meantime
  // The animation's callback sets closeConfirmed_ before close(), so that close enters the
  // shutdown branch.
  animation_->Close([this] {
    closeConfirmed_ = true;
    close();
  });
}

// Returns true when the key is consumed. Return, Enter and F1 are consumed with no action, so no
// other widget in the window acts on them. F2, F3 and F8 act only while stopped but are consumed
// either way.
bool CVxUSBDMXDlg::HandleKey(int key) {
  PlaybackEngine& engine = console_->engine();
  ConsoleModes& modes = console_->modes();
  switch (key) {
    case Qt::Key_Escape:
      engine.Stop();
      // Pulls the keyboard focus to the main window, away from whatever child held it.
      setFocus();
      return true;
    case Qt::Key_Space:
      // Space pauses while playing and otherwise plays, so Space while paused resumes.
      if (modes.IsPlaying()) {
        engine.Pause();
      } else {
        engine.Play();
      }
      return true;
    case Qt::Key_C:
      showMinimized();
      return true;
    case Qt::Key_W:
      showList_->click();  // nothing while the button is disabled
      return true;
    case Qt::Key_F2:
      if (modes.IsStopped()) console_->editor().InsertScene();
      return true;
    case Qt::Key_F3:
      if (modes.IsStopped()) console_->editor().DeleteScene();
      return true;
    case Qt::Key_F5:
      // F5 first stops any playback, then opens.
      if (!modes.IsStopped()) engine.Stop();
      console_->files().OpenProgramCommand();
      return true;
    case Qt::Key_F8:
      if (modes.IsStopped()) console_->files().SaveProgramCommand();
      return true;
    case Qt::Key_F9:
      console_->pump().ToggleBlackout();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
      return true;
    default:
      return false;
  }
}

void CVxUSBDMXDlg::keyPressEvent(QKeyEvent* event) {
  // Auto-repeats are skipped, so holding a key acts once; unhandled keys go on to QMainWindow.
  if (!event->isAutoRepeat() && HandleKey(event->key())) return;
  QMainWindow::keyPressEvent(event);
}

bool CVxUSBDMXDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Non-widget objects give a null widget and so count as outside the window.
  const bool inWindow = widget != nullptr && widget->window() == this;
  // The wheel scrolls the grid wherever the mouse is over the window; nothing else takes it.
  if (event->type() == QEvent::Wheel && inWindow) {
    // Only the vertical delta is used. Returning true means combo boxes and scroll bars never get
    // the wheel themselves.
    grid_->ScrollByWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  // The keyboard table applies wherever the focus is inside this window, except that the letters
  // go to a grid cell while its editor is open.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // isAncestorOf is false for a null widget.
    const bool typingInCell = grid_->IsEditingCell() && grid_->isAncestorOf(widget);
    const bool letter = key->key() == Qt::Key_Space || key->key() == Qt::Key_C || key->key() == Qt::Key_W;
    // Trace: while a grid cell editor is open, C skips HandleKey and is typed into the cell. F9
    // pressed there still toggles blackout, and Escape still stops playback.
    if (inWindow && !(typingInCell && letter) && !key->isAutoRepeat() && HandleKey(key->key())) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CVxUSBDMXDlg::changeEvent(QEvent* event) {
  // Every window state change records whether the window is now minimised.
  if (event->type() == QEvent::WindowStateChange) console_->status().windowMinimised = isMinimized();
  QMainWindow::changeEvent(event);
}

}  // namespace tavir
