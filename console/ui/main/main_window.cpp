#include "console/ui/main/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "console/core/control/control_message.h"
#include "console/core/show/scene_time.h"
#include "console/core/base/setting_keys.h"
#include "console/ui/main/banner_widget.h"
#include "console/ui/main/fader_panel.h"
#include "console/ui/main/fixture_menus.h"
#include "console/ui/main/scene_grid_view.h"
#include "console/ui/main/tool_windows.h"
#include "console/ui/main/window_animation.h"
#include "console/ui/main/window_images.h"
#include "console/ui/main/window_scroller.h"
#include "ui_common/qt_operator_port.h"

namespace tavir {
namespace {

constexpr int kStatusPeriodMs = 400;
constexpr const char* kProgramName = "TAVIR";
constexpr const char* kVersion = "V3.3.2.6";
constexpr const char* kCloseQuestion = "请先保存编辑过的程序，再关闭！是否关闭程序？";
constexpr const char* kFixedModeNextStart = "下次打开窗体 生效 !";
// The frame can be dragged down to this size whatever the contents need.
constexpr QSize kSmallestFrame{280, 250};
// After the closing "Stop" the worker gets this long to settle before the window goes.
constexpr int kStopSettleMs = 100;
constexpr int kStatusLines = 3;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QPushButton* Button(const QString& text, bool enabled = true) {
  auto* button = new QPushButton(text);
  button->setEnabled(enabled);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* Button(const QString& text, ButtonImage image, bool enabled = true) {
  QPushButton* button = Button(text, enabled);
  button->setIcon(ButtonIcon(image));
  button->setIconSize(QSize(kButtonIconPixels, kButtonIconPixels));
  return button;
}

}  // namespace

CVxUSBDMXDlg::CVxUSBDMXDlg(std::filesystem::path programFolder, DmxDevice& device, int instanceNumber,
                           OperatorPort* port)
    : QMainWindow(nullptr) {
  if (port == nullptr) {
    ownPort_ = std::make_unique<QtOperatorPort>(this);
    port = ownPort_.get();
  }
  port_ = port;
  console_ = std::make_unique<Console>(
      ConsoleHost{std::move(programFolder), device, *port, timer_, pacer_, instanceNumber});
  console_->SetEvents(this);
  console_->files().SetListener(this);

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
  faderPanel_ = new FaderPanel(*console_);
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

  connect(faderPanel_, &FaderPanel::firstChannelChanged, grid_, &SceneGridView::AlignWithFaders);
  connect(
      grid_->gridModel(), &SceneGridModel::commitRequested, this,
      [this] { console_->editor().PerformPendingCommit(); }, Qt::QueuedConnection);
  qApp->installEventFilter(this);

  const QString skinName = Q(console_->settings().ReadString(kSetupSection, "Skin", "BLACK"));
  SetSkin(SkinFromSetting(skinName.toUpper()));

  console_->Start();
  loop_->setChecked(console_->engine().loopEnabled());
  fadersFollow_->setChecked(console_->engine().fadersFollow());
  pauseScene_->setChecked(console_->engine().pauseSceneEnabled());
  faderPanel_->ShowFaders();
  faderPanel_->ShowChannelTexts();

  statusTimer_ = new QTimer(this);
  connect(statusTimer_, &QTimer::timeout, this, [this] { console_->statusPoll().Tick(isMinimized()); });
  statusTimer_->start(kStatusPeriodMs);
  resize(kOpeningSize);
  if (console_->settings().ReadString(kSetupSection, "WINDOWSIZE", "") == "1") scroller_->EnableScrollBars();
}

void CVxUSBDMXDlg::ShowOpening() {
  animation_->Open(kOpeningSize);
}

CVxUSBDMXDlg::~CVxUSBDMXDlg() {
  qApp->removeEventFilter(this);
  statusTimer_->stop();
  console_->Shutdown();
}

template <typename Fn>
void CVxUSBDMXDlg::OnWindowThread(Fn&& fn) {
  QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::QueuedConnection);
}

QWidget* CVxUSBDMXDlg::BuildTopRow() {
  auto* row = new BannerWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 4, 6, 4);
  auto* banner = new QLabel(QStringLiteral("TAVIR  DMX512"));
  banner->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: rgb(255, 0, 0);"));
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(28, 28));
  layout->addWidget(icon);
  layout->addWidget(banner);
  layout->addStretch(1);
  auto* tools = new ToolWindows(*console_, *port_, this, [this] { return faderPanel_; });
  struct ToolButton {
    const char* text;
    std::optional<ButtonImage> image;
    void (ToolWindows::*show)();
  };
  const std::initializer_list<ToolButton> toolButtons = {
      {"选灯组控", ButtonImage::FixtureSelection, &ToolWindows::ShowSelection},
      {" XY控制", std::nullopt, &ToolWindows::ShowXy},
      {"RGB控制", ButtonImage::Rgb, &ToolWindows::ShowRgb},
      {"通道集控", std::nullopt, &ToolWindows::ShowGroups}};
  for (const ToolButton& tool : toolButtons) {
    QPushButton* button = tool.image ? Button(Q(tool.text), *tool.image) : Button(Q(tool.text));
    connect(button, &QPushButton::clicked, tools, tool.show);
    layout->addWidget(button);
  }
  auto* visualiser = Button(QStringLiteral(" 3D模拟"), ButtonImage::Visualiser);
  connect(visualiser, &QPushButton::clicked, this, [this] { console_->visualiser().ToggleFeed(); });
  layout->addWidget(visualiser);
  // The show list window is not built yet.
  showList_ = Button(QStringLiteral("播控列表"), ButtonImage::ShowList, false);
  layout->addWidget(showList_);
  layout->addWidget(Button(QStringLiteral("无线设置"), ButtonImage::Wireless, false));
  auto* about = Button(QStringLiteral("关于"), ButtonImage::About);
  connect(about, &QPushButton::clicked, this, &CVxUSBDMXDlg::ShowAbout);
  layout->addWidget(about);
  return row;
}

QWidget* CVxUSBDMXDlg::BuildProgramming() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  ProgramEditor& editor = console_->editor();

  insert_ = Button(QStringLiteral("插入场景"), ButtonImage::InsertScene);
  delete_ = Button(QStringLiteral("删除场景"), ButtonImage::DeleteScene);
  connect(insert_, &QPushButton::clicked, this, [&editor] { editor.InsertScene(); });
  connect(delete_, &QPushButton::clicked, this, [&editor] { editor.DeleteScene(); });
  fadersEditScene_ = new QCheckBox(QStringLiteral("推杆修改列表场景"));
  connect(fadersEditScene_, &QCheckBox::toggled, this,
          [this](bool on) { console_->modes().fadersEditScene = on; });
  auto* edit = new QVBoxLayout;
  edit->addWidget(insert_);
  edit->addWidget(delete_);
  edit->addWidget(fadersEditScene_);
  layout->addLayout(edit);

  auto* times = new QGroupBox(QStringLiteral("场景时间(秒)"));
  auto* timesLayout = new QGridLayout(times);
  holdList_ = new QComboBox;
  fadeList_ = new QComboBox;
  for (const std::string& text : HoldListTexts()) holdList_->addItem(Q(text));
  for (const std::string& text : FadeListTexts()) fadeList_->addItem(Q(text));
  holdList_->setCurrentIndex(kDefaultHoldItem);
  fadeList_->setCurrentIndex(kDefaultFadeItem);
  connect(holdList_, &QComboBox::currentTextChanged, this,
          [&editor](const QString& text) { editor.SetSelectedHold(text.toStdString()); });
  connect(fadeList_, &QComboBox::currentTextChanged, this,
          [&editor](const QString& text) { editor.SetSelectedFade(text.toStdString()); });
  timesLayout->addWidget(new QLabel(QStringLiteral("停留")), 0, 0);
  timesLayout->addWidget(holdList_, 0, 1);
  timesLayout->addWidget(new QLabel(QStringLiteral("渐变")), 1, 0);
  timesLayout->addWidget(fadeList_, 1, 1);
  layout->addWidget(times);

  auto* playback = new QGroupBox(QStringLiteral("调试程序控制"));
  auto* playLayout = new QGridLayout(playback);
  play_ = Button(QStringLiteral("播放场景"), ButtonImage::Play);
  pause_ = Button(QStringLiteral("暂停"), ButtonImage::Pause, false);
  stop_ = Button(QStringLiteral("停止"), ButtonImage::Stop, false);
  PlaybackEngine& engine = console_->engine();
  connect(play_, &QPushButton::clicked, this, [&engine] { engine.Play(); });
  connect(pause_, &QPushButton::clicked, this, [&engine] { engine.Pause(); });
  connect(stop_, &QPushButton::clicked, this, [&engine] { engine.Stop(); });
  loop_ = new QCheckBox(QStringLiteral("循环播放"));
  connect(loop_, &QCheckBox::toggled, this, [&engine](bool on) { engine.SetLoopEnabled(on); });
  fadersFollow_ = new QCheckBox(QStringLiteral("播放时推杆同步显示"));
  connect(fadersFollow_, &QCheckBox::toggled, this,
          [this](bool on) { console_->playbackSettings().SetFadersFollowCommand(on); });
  auto* music = new QComboBox;
  for (int n = 1; n <= 20; ++n) music->addItem(QString::number(n));
  connect(music, &QComboBox::currentIndexChanged, this,
          [&engine](int index) { engine.SetMusicNumber(index + 1); });
  stepCounter_ = new QLabel(QStringLiteral("0 /0"));
  stepCounter_->setProperty("role", "value");
  stepCounter_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  playLayout->addWidget(play_, 0, 0);
  playLayout->addWidget(pause_, 0, 1);
  playLayout->addWidget(stop_, 0, 2);
  playLayout->addWidget(loop_, 1, 0);
  playLayout->addWidget(fadersFollow_, 1, 1, 1, 2);
  playLayout->addWidget(new QLabel(QStringLiteral("音乐号")), 2, 0);
  playLayout->addWidget(music, 2, 1);
  playLayout->addWidget(new QLabel(QStringLiteral("步")), 0, 3);
  playLayout->addWidget(stepCounter_, 1, 3);
  layout->addWidget(playback);

  auto* files = new QVBoxLayout;
  auto* editList = Button(QStringLiteral("编辑列表"), false);
  open_ = Button(QStringLiteral("打开程序"), ButtonImage::OpenProgram);
  save_ = Button(QStringLiteral("保存程序"), ButtonImage::SaveProgram);
  connect(open_, &QPushButton::clicked, this, [this] { console_->files().OpenProgramCommand(); });
  connect(save_, &QPushButton::clicked, this, [this] { console_->files().SaveProgramCommand(); });
  files->addWidget(editList);
  files->addWidget(open_);
  files->addWidget(save_);
  files->addWidget(Button(QStringLiteral("下载场景"), ButtonImage::DownloadScenes, false));
  layout->addLayout(files);
  layout->addStretch(1);
  return row;
}

QWidget* CVxUSBDMXDlg::BuildBottom() {
  auto* row = new QWidget;
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  gridEdit_ = new QCheckBox(QStringLiteral("可双击编辑表格"));
  connect(gridEdit_, &QCheckBox::toggled, this, [this](bool on) {
    console_->modes().gridEditMode = on;
    if (!on) {
      grid_->closePersistentEditor(grid_->currentIndex());
      console_->editor().RequestCommit();
    }
  });
  pauseScene_ = new QCheckBox(QStringLiteral("暂停时，调用特定场景:"));
  connect(pauseScene_, &QCheckBox::clicked, this,
          [this](bool on) { console_->playbackSettings().SetPauseSceneCommand(on); });
  pauseScenePath_ = new QLineEdit;
  pauseScenePath_->setReadOnly(true);
  pauseScenePath_->setProperty("role", "path");
  programPath_ = new QLineEdit;
  programPath_->setReadOnly(true);
  programPath_->setProperty("role", "path");
  programUniverses_ = new QLabel(QStringLiteral("1个域"));
  programUniverses_->setProperty("role", "value");
  programUniverses_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(gridEdit_, 0, 0);
  layout->addWidget(pauseScene_, 0, 1);
  layout->addWidget(pauseScenePath_, 0, 2);
  layout->addWidget(new QLabel(QStringLiteral("当前编辑的程序:")), 1, 1);
  layout->addWidget(programPath_, 1, 2);
  layout->addWidget(programUniverses_, 1, 0);

  auto* status = new QGroupBox(QStringLiteral("设备状态："));
  auto* statusLayout = new QGridLayout(status);
  // Model and version, serial number, connection time: three lines.
  statusText_ = new QPlainTextEdit;
  statusText_->setObjectName(QStringLiteral("statusText"));
  statusText_->setReadOnly(true);
  statusText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  statusText_->setMinimumWidth(320);
  statusText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for the lines, the document's margins and the frame, and a pixel of air per line.
  statusText_->setFixedHeight(
      (statusText_->fontMetrics().lineSpacing() + 1) * kStatusLines +
      2 * (statusText_->frameWidth() + static_cast<int>(statusText_->document()->documentMargin())));
  statusIcon_ = new QLabel;
  statusIcon_->setObjectName(QStringLiteral("statusIcon"));
  statusIcon_->setPixmap(StatusPixmap(false));
  modeLabel_ = new QLabel(QStringLiteral("DMX-->OUT模式！"));
  statusLayout->addWidget(statusIcon_, 0, 0);
  statusLayout->addWidget(modeLabel_, 0, 1);
  statusLayout->addWidget(statusText_, 1, 0, 1, 2);
  layout->addWidget(status, 0, 3, 2, 1);
  layout->setColumnStretch(2, 1);
  return row;
}

void CVxUSBDMXDlg::BuildMenus() {
  ProgramFiles& files = console_->files();
  auto disabled = [](QMenu* menu, const char* text) { menu->addAction(Q(text))->setEnabled(false); };

  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  auto* fixtures =
      new FixtureMenus(*console_, *faderPanel_, *port_, this, QCoreApplication::applicationDirPath());
  file->addAction(QStringLiteral("新建场地"), fixtures, &FixtureMenus::NewVenue);
  file->addAction(QStringLiteral("打开场地灯具配置"), fixtures, &FixtureMenus::OpenVenue);
  file->addAction(QStringLiteral("保存场地灯具配置"), fixtures, &FixtureMenus::SaveVenue);
  file->addSeparator();
  file->addAction(QStringLiteral("新建程序(&N)"), this, [this] { console_->editor().NewProgram(); });
  file->addAction(QStringLiteral("打开程序...(&O)\tCtrl+O"), this, [&files] { files.OpenProgramCommand(); });
  file->addAction(QStringLiteral("打开程序 并加到表后"), this, [&files] { files.AppendProgramCommand(); });
  file->addAction(QStringLiteral("保存程序...(&S)\tCtrl+S"), this, [&files] { files.SaveProgramCommand(); });
  file->addSeparator();
  file->addAction(QStringLiteral("打开场景..."), this, [&files] { files.OpenSceneCommand(); });
  file->addAction(QStringLiteral("保存场景..."), this, [&files] { files.SaveSceneCommand(); });
  disabled(file, "导入Excel场景文件...");
  file->addSeparator();
  file->addAction(QStringLiteral("退出(&X)"), this, &CVxUSBDMXDlg::ExitWithoutQuestion);

  QMenu* setup = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  QMenu* modes = setup->addMenu(QStringLiteral("工作模式"));
  modes->addAction(QStringLiteral("DMX-->OUT模式"), this,
                   [this] { console_->workMode().OutputModeCommand(); });
  modes->addAction(QStringLiteral("DMX-->IN模式"), this, [this] { console_->workMode().InputModeCommand(); });
  QMenu* watchdog = setup->addMenu(QStringLiteral("USB WDT"));
  watchdog->addAction(QStringLiteral("ON"), this, [this] { console_->workMode().UsbWatchdogCommand(false); });
  watchdog->addAction(QStringLiteral("ON WIN8  MODE"), this,
                      [this] { console_->workMode().UsbWatchdogCommand(true); });
  disabled(setup, "设备时钟RTC");
  disabled(setup, "Art-Net/TAVIR-Net网络设置");

  QMenu* record = menuBar()->addMenu(QStringLiteral("录制/播放(&R)"));
  disabled(record, "播放 录制的程序");
  disabled(record, "录制 灯光程序");
  menuBar()
      ->addMenu(QStringLiteral("加减灯具(&A)"))
      ->addAction(QStringLiteral("添加/移除灯具"), fixtures, &FixtureMenus::ShowPatchWindow);
  menuBar()
      ->addMenu(QStringLiteral("建灯库(&B)"))
      ->addAction(QStringLiteral("打开灯库软件"), fixtures, &FixtureMenus::OpenLibraryEditor);
  disabled(menuBar()->addMenu(QStringLiteral("定时文件(&T)")), "配置定时文件");

  QMenu* skins = menuBar()->addMenu(QStringLiteral("换肤(&U)"));
  skins->addAction(QStringLiteral("黑色(&B)"), this, [this] { SetSkin(Skin::Black); });
  skins->addAction(QStringLiteral("浅蓝色(&L)"), this, [this] { SetSkin(Skin::Blue); });
  skins->addAction(QStringLiteral("浅绿色(&G)"), this, [this] { SetSkin(Skin::Green); });
  skins->addAction(QStringLiteral("浅灰色(&R)"), this, [this] { SetSkin(Skin::Gray); });

  QMenu* view = menuBar()->addMenu(QStringLiteral("界面(&C)"));
  view->addAction(QStringLiteral("置最顶层(&T)"), this, [this] {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
  });
  view->addAction(QStringLiteral("取消置顶(&C)"), this, [this] {
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
  });
  view->addAction(QStringLiteral("固定窗体(&L)"), this, [this] {
    if (console_->settings().ReadString(kSetupSection, "WINDOWSIZE", "") != "1") return;
    (void)console_->settings().WriteString(kSetupSection, "WINDOWSIZE", "0");
    port_->Message(kFixedModeNextStart, kProgramName);
  });
  view->addAction(QStringLiteral("可调窗体(&S)"), this, &CVxUSBDMXDlg::SetResizableMode);

  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助？(&H)"));
  help->addAction(QStringLiteral("关于(&A)"), this, &CVxUSBDMXDlg::ShowAbout);
  help->addAction(QStringLiteral("使用帮助(&U)"), this, &CVxUSBDMXDlg::ShowAbout);
}

void CVxUSBDMXDlg::SetResizableMode() {
  (void)console_->settings().WriteString(kSetupSection, "WINDOWSIZE", "1");
  scroller_->EnableScrollBars();
}

void CVxUSBDMXDlg::ApplyCursors() {
  setCursor(WindowCursor());
  const QCursor control = ControlCursor();
  for (auto* button : findChildren<QAbstractButton*>()) button->setCursor(control);
  for (auto* bar : findChildren<QScrollBar*>()) bar->setCursor(control);
}

void CVxUSBDMXDlg::SetSkin(Skin skin) {
  skin_ = skin;
  (void)console_->settings().WriteString(kSetupSection, "Skin", SkinSettingName(skin).toStdString());
  setStyleSheet(SkinStyleSheet(skin));
}

void CVxUSBDMXDlg::ShowAbout() {
  QDialog about(this);
  about.setWindowTitle(QStringLiteral("关于TAVIR"));
  auto* layout = new QVBoxLayout(&about);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("programIcon"));
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(LogoPixmap());
  top->addWidget(logo, 1, Qt::AlignHCenter);
  layout->addLayout(top);
  layout->addWidget(
      new QLabel(QStringLiteral("%1 %2").arg(QLatin1String(kProgramName), QLatin1String(kVersion))));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(buttons);
  about.exec();
}

void CVxUSBDMXDlg::ExitWithoutQuestion() {
  closeConfirmed_ = true;
  close();
}

bool CVxUSBDMXDlg::ExternalCommand(const std::string& word) {
  const auto command = ParseControlWord(word);
  if (!command) return false;
  RunControlCommand(console_->engine(), *command);
  return true;
}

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
  animation_->Stop();
  console_->engine().Stop();
  statusTimer_->stop();
  console_->Shutdown();
  event->accept();
}

void CVxUSBDMXDlg::CloseAnimated() {
  if (!isVisible()) return;  // closed without the question in the meantime
  animation_->Close([this] {
    closeConfirmed_ = true;
    close();
  });
}

bool CVxUSBDMXDlg::HandleKey(int key) {
  PlaybackEngine& engine = console_->engine();
  ConsoleModes& modes = console_->modes();
  switch (key) {
    case Qt::Key_Escape:
      engine.Stop();
      setFocus();
      return true;
    case Qt::Key_Space:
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
  if (!event->isAutoRepeat() && HandleKey(event->key())) return;
  QMainWindow::keyPressEvent(event);
}

bool CVxUSBDMXDlg::eventFilter(QObject* watched, QEvent* event) {
  // The keyboard table applies wherever the focus is inside this window, except while a grid cell
  // is being typed into.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inWindow = widget != nullptr && widget->window() == this;
    const bool typingInGrid = console_->modes().gridEditMode.load() && grid_->isAncestorOf(widget);
    const bool letter = key->key() == Qt::Key_Space || key->key() == Qt::Key_C || key->key() == Qt::Key_W;
    if (inWindow && !(typingInGrid && letter) && !key->isAutoRepeat() && HandleKey(key->key())) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CVxUSBDMXDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) console_->status().windowMinimised = isMinimized();
  QMainWindow::changeEvent(event);
}

// --- events from the core

void CVxUSBDMXDlg::RefreshFaders() {
  // The engine asks for every tick; one queued refresh at a time is enough.
  if (faderRefreshQueued_.exchange(true)) return;
  OnWindowThread([this] {
    faderRefreshQueued_ = false;
    console_->faders().Refresh();
    faderPanel_->ShowFaders();
  });
}

void CVxUSBDMXDlg::RefreshFadersFromInput() {
  if (faderRefreshQueued_.exchange(true)) return;
  OnWindowThread([this] {
    faderRefreshQueued_ = false;
    console_->faders().RefreshFromInput();
    faderPanel_->ShowFaders();
  });
}

void CVxUSBDMXDlg::PlayControlsChanged(const PlayControls& controls) {
  OnWindowThread([this, controls] {
    play_->setEnabled(controls.play);
    pause_->setEnabled(controls.pause);
    stop_->setEnabled(controls.stop);
    for (QPushButton* button : {insert_, delete_, open_, save_}) button->setEnabled(controls.edit);
    faderPanel_->SetEditButtonsEnabled(controls.edit);
  });
}

void CVxUSBDMXDlg::ConsoleTransportEnabled(bool enabled) {
  OnWindowThread([this, enabled] {
    for (QPushButton* button : {play_, pause_, stop_}) button->setEnabled(enabled);
  });
}

void CVxUSBDMXDlg::GridEditModeChanged(bool on) {
  OnWindowThread([this, on] {
    const QSignalBlocker block(gridEdit_);
    gridEdit_->setChecked(on);
  });
}

void CVxUSBDMXDlg::FadersEditSceneChanged(bool on) {
  OnWindowThread([this, on] {
    const QSignalBlocker block(fadersEditScene_);
    fadersEditScene_->setChecked(on);
  });
}

void CVxUSBDMXDlg::StepCounterChanged(const std::string& text) {
  OnWindowThread([this, text] { stepCounter_->setText(Q(text)); });
}

void CVxUSBDMXDlg::BlackoutChanged(bool, const std::string& buttonText) {
  OnWindowThread([this, buttonText] { faderPanel_->ShowBlackout(Q(buttonText)); });
}

void CVxUSBDMXDlg::MasterLabelChanged(const std::string& text) {
  OnWindowThread([this, text] { faderPanel_->ShowMaster(Q(text)); });
}

void CVxUSBDMXDlg::PauseScenePathChanged(const std::string& path) {
  OnWindowThread([this, path] { pauseScenePath_->setText(Q(path)); });
}

void CVxUSBDMXDlg::StatusTextChanged(const std::string& text) {
  OnWindowThread([this, text] {
    // The core's lines end in CR LF, as the box's own tools show them.
    statusText_->setPlainText(Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  });
}

void CVxUSBDMXDlg::ConnectionIconChanged(bool connected) {
  OnWindowThread([this, connected] { statusIcon_->setPixmap(StatusPixmap(connected)); });
}

void CVxUSBDMXDlg::ModeLabelChanged(const std::string& text) {
  OnWindowThread([this, text] { modeLabel_->setText(Q(text)); });
}

void CVxUSBDMXDlg::RepaintWindow() {
  OnWindowThread([this] { update(); });
}

void CVxUSBDMXDlg::ProgramPathChanged(const std::filesystem::path& path) {
  programPath_->setText(Q(path.string()));
}

void CVxUSBDMXDlg::ProgramUniversesChanged(int universes) {
  programUniverses_->setText(QStringLiteral("%1个域").arg(universes));
}

void CVxUSBDMXDlg::SceneLoaded() {
  console_->pump().SendOutput();
  console_->faders().Refresh();
  faderPanel_->ShowFaders();
}

}  // namespace tavir
