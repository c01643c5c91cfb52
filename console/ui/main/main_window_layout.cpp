// The main window's rows of controls: the banner with the tool buttons, the programming and
// playback controls, and the paths and status box under the grid.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

#include "console/core/show/scene_time.h"
#include "console/ui/interface/box_dialogs.h"
#include "console/ui/main/banner_widget.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/scene_grid_view.h"
#include "console/ui/main/tool_windows.h"
#include "console/ui/main/window_images.h"
#include "console/ui/showlist/show_list_window.h"
#include "console/ui/spreadsheet/spreadsheet_tools.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// The status box is sized to show exactly this many lines.
constexpr int kStatusLines = 3;
constexpr const char* kLeaveCellEditingFirst = "请先退出表格编辑！";

// These buttons never take the keyboard focus, so clicking one leaves the focus where it was.
QPushButton* Button(const QString& text, bool enabled = true) {
  auto* button = new QPushButton(text);
  button->setEnabled(enabled);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The icon is square, kButtonIconPixels on a side.
QPushButton* Button(const QString& text, ButtonImage image, bool enabled = true) {
  QPushButton* button = Button(text, enabled);
  button->setIcon(ButtonIcon(image));
  button->setIconSize(QSize(kButtonIconPixels, kButtonIconPixels));
  return button;
}

}  // namespace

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
  // faderPanel_ is still null when this row is built. The callback reads the member only when a
  // tool window calls it.
  auto* tools = new ToolWindows(*console_, *port_, this, [this] { return faderPanel_; });
  // Each entry pairs a caption, an optional icon and the ToolWindows method its button calls;
  // entries without an image get a plain button.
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
    QPushButton* button = tool.image ? Button(QtText(tool.text), *tool.image) : Button(QtText(tool.text));
    connect(button, &QPushButton::clicked, tools, tool.show);
    layout->addWidget(button);
  }
  auto* visualiser = Button(QStringLiteral(" 3D模拟"), ButtonImage::Visualiser);
  // Each click toggles the visualiser feed.
  connect(visualiser, &QPushButton::clicked, this, [this] { console_->visualiser().ToggleFeed(); });
  layout->addWidget(visualiser);
  // Shows the show list, which the window builds once the console has started.
  showList_ = Button(QStringLiteral("播控列表"), ButtonImage::ShowList);
  // Show, raise and activate bring the dialog forward even when it is already open behind other
  // windows.
  connect(showList_, &QPushButton::clicked, this, [this] {
    showListWindow_->show();
    showListWindow_->raise();
    showListWindow_->activateWindow();
  });
  layout->addWidget(showList_);
  auto* wireless = Button(QStringLiteral("无线设置"), ButtonImage::Wireless);
  connect(wireless, &QPushButton::clicked, boxDialogs_, &BoxDialogs::Wireless);
  layout->addWidget(wireless);
  auto* about = Button(QStringLiteral("关于"), ButtonImage::About);
  connect(about, &QPushButton::clicked, this, &CVxUSBDMXDlg::ShowAbout);
  layout->addWidget(about);
  return row;
}

QWidget* CVxUSBDMXDlg::BuildProgramming() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The editor, and the engine below, are looked up once and captured by reference in the slots.
  ProgramEditor& editor = console_->editor();

  insert_ = Button(QStringLiteral("插入场景"), ButtonImage::InsertScene);
  delete_ = Button(QStringLiteral("删除场景"), ButtonImage::DeleteScene);
  // Unlike F2 and F3, the buttons themselves are not tied to the stopped state here;
  // PlayControlsChanged enables them from the controls' edit flag.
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
  for (const std::string& text : HoldListTexts()) holdList_->addItem(QtText(text));
  for (const std::string& text : FadeListTexts()) fadeList_->addItem(QtText(text));
  // The default items are chosen before the connections below, so they send nothing to the editor.
  // The editor hears only later changes, as the item's text.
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
  // Pause and stop start disabled until PlayControlsChanged or ConsoleTransportEnabled says
  // otherwise.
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
  // Twenty numbers, added before the connection, so selecting the first item sends nothing.
  // Picking "7" gives index 6, and the engine gets SetMusicNumber(7).
  for (int n = 1; n <= 20; ++n) music->addItem(QString::number(n));
  connect(music, &QComboBox::currentIndexChanged, this,
          [&engine](int index) { engine.SetMusicNumber(index + 1); });
  // A placeholder until StepCounterChanged sets the real count.
  stepCounter_ = new QLabel(QStringLiteral("0 /0"));
  // A dynamic property that a Qt style sheet can match with a [role="value"] selector.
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
  auto* editList = Button(QStringLiteral("编辑列表"));
  // The same slot the grid's batch edit request reaches.
  connect(editList, &QPushButton::clicked, spreadsheetTools_, &SpreadsheetTools::EditList);
  open_ = Button(QStringLiteral("打开程序"), ButtonImage::OpenProgram);
  save_ = Button(QStringLiteral("保存程序"), ButtonImage::SaveProgram);
  connect(open_, &QPushButton::clicked, this, [this] { console_->files().OpenProgramCommand(); });
  connect(save_, &QPushButton::clicked, this, [this] { console_->files().SaveProgramCommand(); });
  files->addWidget(editList);
  files->addWidget(open_);
  files->addWidget(save_);
  auto* downloadScene = Button(QStringLiteral("下载场景"), ButtonImage::DownloadScenes);
  connect(downloadScene, &QPushButton::clicked, boxDialogs_, &BoxDialogs::DownloadScene);
  files->addWidget(downloadScene);
  layout->addLayout(files);
  layout->addStretch(1);
  return row;
}

QWidget* CVxUSBDMXDlg::BuildBottom() {
  auto* row = new QWidget;
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  gridEdit_ = new QCheckBox(QStringLiteral("可双击编辑表格"));
  // Taking the focus would close an open cell editor before the option could refuse to go off.
  gridEdit_->setFocusPolicy(Qt::NoFocus);
  connect(gridEdit_, &QCheckBox::toggled, this, [this](bool on) {
    // Turning the option off while a cell editor is open is refused. The box is re-checked with
    // its signals blocked so this slot does not run again, and the message is shown. Otherwise the
    // mode is written, and turning it off asks the editor to commit.
    if (!on && grid_->IsEditingCell()) {
      const QSignalBlocker block(gridEdit_);
      gridEdit_->setChecked(true);
      port_->Message(kLeaveCellEditingFirst, "");
      return;
    }
    console_->modes().gridEditMode = on;
    if (!on) console_->editor().RequestCommit();
  });
  pauseScene_ = new QCheckBox(QStringLiteral("暂停时，调用特定场景:"));
  // Uses clicked rather than toggled because clicked fires only for the operator's clicks, never
  // for setChecked. Showing a stored state therefore never writes the setting.
  connect(pauseScene_, &QCheckBox::clicked, this,
          [this](bool on) { console_->playbackSettings().SetPauseSceneCommand(on); });
  pauseScenePath_ = new QLineEdit;
  // Read-only; ProgramPathChanged and PauseScenePathChanged fill these fields.
  pauseScenePath_->setReadOnly(true);
  pauseScenePath_->setProperty("role", "path");
  programPath_ = new QLineEdit;
  programPath_->setReadOnly(true);
  programPath_->setProperty("role", "path");
  // A placeholder until ProgramUniversesChanged sets the real count.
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
  // Shown until ModeLabelChanged replaces it.
  modeLabel_ = new QLabel(QStringLiteral("DMX-->OUT模式！"));
  statusLayout->addWidget(statusIcon_, 0, 0);
  statusLayout->addWidget(modeLabel_, 0, 1);
  statusLayout->addWidget(statusText_, 1, 0, 1, 2);
  // The status box spans both rows in column 3. Only column 2, the paths, stretches, so widening
  // the window widens the path fields.
  layout->addWidget(status, 0, 3, 2, 1);
  layout->setColumnStretch(2, 1);
  return row;
}

}  // namespace tavir
