// The main window's menu bar and its about box.

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/core/base/setting_keys.h"
#include "console/core/remote/remote_access_key.h"
#include "console/ui/interface/box_dialogs.h"
#include "console/ui/main/fixture_menus.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/window_images.h"
#include "console/ui/main/window_scroller.h"
#include "console/ui/network/net_menu.h"
#include "console/ui/recording/recording_menus.h"
#include "console/ui/remote/remote_dialog.h"
#include "console/ui/spreadsheet/spreadsheet_tools.h"
#include "console/ui/timers/timer_menu.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// Shown after the program name in the about box, as "name version".
constexpr const char* kVersion = "V3.3.2.6";
// The fixed-window action shows this text after it has stored its setting, with the program name
// as the title.
constexpr const char* kFixedModeNextStart = "下次打开窗体 生效 !";

}  // namespace

// Adds the top-level menus to the bar in the order they are created here, with BuildEditMenu
// inserting the edit menu second. Helper objects that receive menu actions are created with the
// window as parent, so Qt deletes them together with it.
void CVxUSBDMXDlg::BuildMenus() {
  // The lambdas below capture this reference, which names the console's ProgramFiles object rather
  // than the local, so the actions still work after BuildMenus returns, as long as that object
  // lives.
  ProgramFiles& files = console_->files();

  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  // One FixtureMenus receives the actions of three menus: the venue entries here, plus the patch
  // window and the library editor further down.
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
  // spreadsheetTools_ here and boxDialogs_ further down are read when the action is connected, so
  // both must be set before BuildMenus runs.
  file->addAction(QStringLiteral("导入Excel场景文件..."), spreadsheetTools_, &SpreadsheetTools::ImportWorkbook);
  file->addAction(QStringLiteral("导出Excel场景文件..."), spreadsheetTools_,
                  &SpreadsheetTools::ExportWorkbook);
  file->addSeparator();
  file->addAction(QStringLiteral("退出(&X)"), this, &CVxUSBDMXDlg::ExitWithoutQuestion);
  // Called at this point so the edit menu sits right after the first menu; it also creates undo_
  // and redo_, which ShowHistoryInMenu needs.
  BuildEditMenu();

  QMenu* setup = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  QMenu* modes = setup->addMenu(QStringLiteral("工作模式"));
  // The key names in these texts are labels only, as on the file menu.
  modes->addAction(QStringLiteral("DMX控台输出模式(&O)\tCtrl+O"), this,
                   [this] { console_->workMode().OutputModeCommand(); });
  modes->addAction(QStringLiteral("接收DMX输入模式(&I)\tCtrl+I"), this,
                   [this] { console_->workMode().InputModeCommand(); });
  QMenu* watchdog = setup->addMenu(QStringLiteral("USB WDT"));
  // The two watchdog entries differ only in the flag they pass: false for the plain entry, true
  // for the WIN8 one.
  watchdog->addAction(QStringLiteral("ON"), this, [this] { console_->workMode().UsbWatchdogCommand(false); });
  watchdog->addAction(QStringLiteral("ON WIN8  MODE"), this,
                      [this] { console_->workMode().UsbWatchdogCommand(true); });
  setup->addAction(QStringLiteral("设备时钟RTC"), boxDialogs_, &BoxDialogs::DeviceClock);
  setup->addAction(QStringLiteral("Art-Net/TAVIR-Net网络设置"), this,
                   [this] { ShowNetSettings(*console_, this); });
  setup->addAction(QStringLiteral("sACN设置"), this, [this] { ShowSacnSettings(*console_, *port_, this); });
  setup->addAction(QStringLiteral("OLA输出设置"), this, [this] { ShowOlaSettings(*console_, *port_, this); });
  // The dialog runs modally on the stack and is destroyed when exec returns. Its callback calls
  // ApplyRemoteSettings, which saves the settings only if they differ from the stored ones and
  // then hands them to the remote service. A failing status appears in a message box that carries
  // the dialog's title. While the dialog is open, DrainRemote sees an active modal widget and
  // keeps putting off remote commands.
  setup->addAction(QtText(kRemoteDialogTitle), this, [this] {
    RemoteDialog dialog(
        console_->settings(), RemoteKeyPath(console_->programFolder()),
        [this](const RemoteSettings& settings) {
          if (Status applied = ApplyRemoteSettings(settings); !applied) {
            port_->Message(applied.message(), kRemoteDialogTitle);
          }
        },
        *port_, ListIpv4Adapters(),
        this);
    dialog.exec();
  });
  RouteNetFailuresTo(*console_, *port_, this);

  QMenu* record = menuBar()->addMenu(QStringLiteral("录制/播放(&R)"));
  auto* recording = new RecordingMenus(*console_, *port_, this);
  record->addAction(QStringLiteral("播放 录制的程序"), recording, &RecordingMenus::ShowPlayer);
  record->addAction(QStringLiteral("录制 灯光程序"), recording, &RecordingMenus::ShowRecorder);
  menuBar()
      ->addMenu(QStringLiteral("加减灯具(&A)"))
      ->addAction(QStringLiteral("添加/移除灯具"), fixtures, &FixtureMenus::ShowPatchWindow);
  menuBar()
      ->addMenu(QStringLiteral("建灯库(&B)"))
      ->addAction(QStringLiteral("打开灯库软件"), fixtures, &FixtureMenus::OpenLibraryEditor);
  auto* timers = new TimerMenu(*port_, console_->programFolder(), this);
  menuBar()
      ->addMenu(QStringLiteral("定时文件(&T)"))
      ->addAction(QStringLiteral("配置定时文件"), timers, &TimerMenu::ShowEditor);

  QMenu* skins = menuBar()->addMenu(QStringLiteral("换肤(&U)"));
  skins->addAction(QStringLiteral("黑色(&B)"), this, [this] { SetSkin(Skin::Black); });
  skins->addAction(QStringLiteral("浅蓝色(&L)"), this, [this] { SetSkin(Skin::Blue); });
  skins->addAction(QStringLiteral("浅绿色(&G)"), this, [this] { SetSkin(Skin::Green); });
  skins->addAction(QStringLiteral("浅灰色(&R)"), this, [this] { SetSkin(Skin::Gray); });

  QMenu* view = menuBar()->addMenu(QStringLiteral("界面(&C)"));
  view->addAction(QStringLiteral("置最顶层(&T)"), this, [this] {
    // Changing a window flag on a top-level window makes Qt hide it, so show() follows each change
    // to bring the window back with its new stacking.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
  });
  view->addAction(QStringLiteral("取消置顶(&C)"), this, [this] {
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
  });
  // This action only stores 0 under WINDOWSIZE in the setup section and shows kFixedModeNextStart;
  // it leaves the window as it is.
  view->addAction(QStringLiteral("固定窗体(&L)"), this, [this] {
    // The mode in force decides: the file may already say fixed from an earlier choice this run.
    if (!scroller_->scrollBarsEnabled()) return;
    (void)console_->settings().WriteString(kSetupSection, "WINDOWSIZE", "0");
    port_->Message(kFixedModeNextStart, kProgramName);
  });
  view->addAction(QStringLiteral("可调窗体(&S)"), this, &CVxUSBDMXDlg::SetResizableMode);

  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助？(&H)"));
  help->addAction(QStringLiteral("关于(&A)"), this, &CVxUSBDMXDlg::ShowAbout);
  // Both help entries open the same about box.
  help->addAction(QStringLiteral("使用帮助(&U)"), this, &CVxUSBDMXDlg::ShowAbout);
}

// Creates the undo and redo actions with empty text and gives them their shortcuts. The lambdas
// reach the console's editor object through the captured reference.
void CVxUSBDMXDlg::BuildEditMenu() {
  ProgramEditor& editor = console_->editor();
  QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  undo_ = edit->addAction(QString(), this, [&editor] { editor.Undo(); });
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_ = edit->addAction(QString(), this, [&editor] { editor.Redo(); });
  redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // From here on, each history notice from the editor relabels and re-enables both actions. The
  // direct call after it sets them for the history the editor already holds.
  editor.SetHistoryHook([this] { ShowHistoryInMenu(); });
  ShowHistoryInMenu();
}

// Requires undo_ and redo_ from BuildEditMenu. Each action is enabled only while the editor can
// move in that direction. Its text is a fixed prefix plus the step name the editor reports.
void CVxUSBDMXDlg::ShowHistoryInMenu() {
  const ProgramEditor& editor = console_->editor();
  undo_->setEnabled(editor.CanUndo());
  undo_->setText(QStringLiteral("撤销 ") + QtText(editor.UndoName()));
  redo_->setEnabled(editor.CanRedo());
  redo_->setText(QStringLiteral("重做 ") + QtText(editor.RedoName()));
}

void CVxUSBDMXDlg::ShowAbout() {
  // The dialog lives on the stack. The layout, labels and buttons created with new below become
  // its children through the layout, so all of them go away when ShowAbout returns.
  QDialog about(this);
  about.setWindowTitle(QStringLiteral("关于TAVIR"));
  auto* layout = new QVBoxLayout(&about);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("programIcon"));
  // The icon is drawn at 48 by 48 and pinned to the top of the row, while the logo takes the
  // stretch and is centred.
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
  // A click on the only button ends exec through accept.
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(buttons);
  about.exec();
}

}  // namespace tavir
