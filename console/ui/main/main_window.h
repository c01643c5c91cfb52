#pragma once

#include <QMainWindow>
#include <atomic>
#include <filesystem>
#include <memory>

#include "console/core/console.h"
#include "console/core/console_remote.h"
#include "console/core/playback/deadline_pacer.h"
#include "console/core/remote/remote_service.h"
#include "console/ui/main/skin.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tavir {

class BoxDialogs;
class CDialogMusicLightCtr;
class FaderPanel;
class FramePacer;
class SceneGridView;
class SpreadsheetTools;
class WindowAnimation;
class WindowScroller;

// The console's main window: the fader desk, the programming and playback controls, the scene grid,
// the status fields and the menus, over one Console that lives as long as the window.
class CVxUSBDMXDlg : public QMainWindow, private ConsoleEvents, private ProgramFilesListener {
  Q_OBJECT

 public:
  // `port` answers the console's questions; the window's own dialogs when null.
  CVxUSBDMXDlg(std::filesystem::path programFolder, DmxDevice& device, int instanceNumber,
               OperatorPort* port = nullptr);
  ~CVxUSBDMXDlg() override;

  // The size the window opens at.
  static constexpr QSize kOpeningSize{1366, 740};

  // Centres the window and shows it growing out of its centre.
  void ShowOpening();

  Console& console() { return *console_; }
  FaderPanel* faderPanel() const { return faderPanel_; }
  // Paces the faders' refreshes that the engine, the input and the network ask for.
  FramePacer& faderFrames() const { return *faderFrames_; }
  SceneGridView* grid() const { return grid_; }
  SpreadsheetTools& spreadsheetTools() const { return *spreadsheetTools_; }
  CDialogMusicLightCtr* showListWindow() const { return showListWindow_; }
  WindowAnimation& animation() const { return *animation_; }
  WindowScroller* scroller() const { return scroller_; }
  BoxDialogs& boxDialogs() const { return *boxDialogs_; }
  Skin skin() const { return skin_; }
  void SetSkin(Skin skin);
  // Closes without the question, as "退出(&X)" does.
  void ExitWithoutQuestion();
  // Runs an external "play", "pause" or "stop"; false for any other word.
  bool ExternalCommand(const std::string& word);
  // Stores the remote settings in "Setting.ini" and starts, restarts or stops the remote servers
  // for them (the remote dialog's OK); fails, with the reason, when a server cannot start.
  Status ApplyRemoteSettings(const RemoteSettings& settings);
  RemoteService& remoteService() const { return *remoteService_; }
  ConsoleRemote& consoleRemote() const { return *remote_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The program's name in the title, the about box and the window's own messages.
  static constexpr const char* kProgramName = "TAVIR";

  // ConsoleEvents, called from any thread: each is queued to the window's thread.
  void RefreshFaders() override;
  void RefreshFadersFromInput() override;
  void PlayControlsChanged(const PlayControls& controls) override;
  void ConsoleTransportEnabled(bool enabled) override;
  void GridEditModeChanged(bool on) override;
  void FadersEditSceneChanged(bool on) override;
  void StepCounterChanged(const std::string& text) override;
  void BlackoutChanged(bool on, const std::string& buttonText) override;
  void MasterLabelChanged(const std::string& text) override;
  void PauseScenePathChanged(const std::string& path) override;
  void StatusTextChanged(const std::string& text) override;
  void ConnectionIconChanged(bool connected) override;
  void ModeLabelChanged(const std::string& text) override;
  void RepaintWindow() override;
  // ProgramFilesListener, on the window's thread.
  void ProgramPathChanged(const std::filesystem::path& path) override;
  void ProgramUniversesChanged(int universes) override;
  void SceneLoaded() override;
  template <typename Fn>
  void OnWindowThread(Fn&& fn);
  // Asks for the faders to show the output (or, in DMX input mode, the input) universe at the
  // display's pace.
  void RequestFaderFrame(bool fromInput);
  void ShowFaderFrame();

  QWidget* BuildTopRow();
  QWidget* BuildProgramming();
  QWidget* BuildBottom();
  void BuildMenus();
  void BuildEditMenu();
  // The undo and redo items name the step they would take back, or are disabled.
  void ShowHistoryInMenu();
  void SetResizableMode();
  // Paints the window in `skin` without storing it (the stored skin at start-up).
  void ShowSkin(Skin skin);
  void ApplyCursors();
  void CloseAnimated();
  // Remote control (main_window_remote.cpp): the servers per the stored settings, and the actions
  // they post, run on this thread.
  void StartRemote();
  void StopRemote();
  void DrainRemote();
  bool HandleKey(int key);
  void ShowAbout();

  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  std::unique_ptr<OperatorPort> ownPort_;
  OperatorPort* port_ = nullptr;
  // Times the engine's fades and holds on the worker's own thread: one wake-up per tick.
  DeadlinePacer engineClock_;
  // The console's port: the operator's, or a remote action's while one runs.
  std::unique_ptr<OperatorRouter> router_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<ConsoleRemote> remote_;
  std::unique_ptr<RemoteService> remoteService_;
  QTimer* remoteStateTimer_ = nullptr;
  bool drainingRemote_ = false;
  Skin skin_ = Skin::Black;
  bool closeConfirmed_ = false;
  bool closing_ = false;
  // Whether the last fader refresh asked for came from the input path (any thread).
  std::atomic<bool> faderFrameFromInput_{false};
  FramePacer* faderFrames_ = nullptr;

  WindowAnimation* animation_ = nullptr;
  WindowScroller* scroller_ = nullptr;
  BoxDialogs* boxDialogs_ = nullptr;
  FaderPanel* faderPanel_ = nullptr;
  SceneGridView* grid_ = nullptr;
  SpreadsheetTools* spreadsheetTools_ = nullptr;
  QPushButton* insert_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* showList_ = nullptr;
  CDialogMusicLightCtr* showListWindow_ = nullptr;
  QComboBox* holdList_ = nullptr;
  QComboBox* fadeList_ = nullptr;
  QCheckBox* fadersEditScene_ = nullptr;
  QCheckBox* gridEdit_ = nullptr;
  QCheckBox* loop_ = nullptr;
  QCheckBox* fadersFollow_ = nullptr;
  QCheckBox* pauseScene_ = nullptr;
  QLineEdit* pauseScenePath_ = nullptr;
  QLineEdit* programPath_ = nullptr;
  QLabel* programUniverses_ = nullptr;
  QLabel* stepCounter_ = nullptr;
  QPlainTextEdit* statusText_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  QTimer* statusTimer_ = nullptr;
};

}  // namespace tavir
