#include "console/ui/showlist/show_list_window.h"

#include <functional>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "console/ui/showlist/qt_song_player.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kRows = static_cast<int>(kShowListRows);
// Column widths and row height of the grid, in twips as the list was laid out, shown at 15 twips
// to the pixel.
constexpr std::array<int, ShowListModel::kColumns> kColumnTwips = {800, 2500, 1400, 2800, 1200, 5000};
constexpr int kRowTwips = 360;
constexpr int kTwipsPerPixel = 15;
const std::array<const char*, ShowListModel::kColumns> kColumnTitles = {
    "程序号", "场景序列程序名", "定时控制", "歌曲名", "歌曲长度", "歌曲路径"};
const QColor kOddRowColour(255, 245, 250);
const QColor kEvenRowColour(255, 230, 240);

const std::array<const char*, 3> kSyncModeTexts = {"同步控制音乐（播放/暂停/停止）", "同步播放音乐（播放）",
                                                   "分别控制 灯光和音乐 "};
const std::array<const char*, 4> kProgramModeTexts = {"循环单个", "播放单个", "顺序播放", "循环全部"};
const std::array<const char*, 4> kMusicModeTexts = {"循环单曲", "播放单曲", "顺序播放", "循环全部"};

QComboBox* NumberBox() {
  auto* box = new QComboBox;
  for (int n = 1; n <= kRows; ++n) box->addItem(QString::number(n));
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

}  // namespace

// --- the grid

int ShowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kRows;
}

int ShowListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ShowListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  if (role == Qt::DisplayRole) {
    const ShowListRowTexts& texts = list_.rowTexts(row);
    switch (index.column()) {
      case 0:
        return row;
      case 1:
        return QtText(texts.programName);
      case 2:
        return QtText(texts.timerText);
      case 3:
        return QtText(texts.songName);
      case 4:
        return QtText(texts.songLength);
      case 5:
        return QtText(texts.songPath);
      default:
        return {};
    }
  }
  if (role == Qt::BackgroundRole && (index.column() == 1 || index.column() == 3))
    return row % 2 == 1 ? kOddRowColour : kEvenRowColour;
  if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignCenter);
  return {};
}

QVariant ShowListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
    return QtText(kColumnTitles[static_cast<std::size_t>(section)]);
  return QAbstractTableModel::headerData(section, orientation, role);
}

void ShowListModel::Refresh() {
  emit dataChanged(index(0, 0), index(kRows - 1, kColumns - 1));
}

// --- the dialog

CDialogMusicLightCtr::CDialogMusicLightCtr(ShowList& list, QWidget* parent, SongPlayer* player)
    : QDialog(parent), list_(list) {
  setWindowTitle(QStringLiteral("音乐灯光程序播控"));
  setObjectName(QStringLiteral("CDialogMusicLightCtr"));
  setModal(false);
  if (player == nullptr) {
    ownPlayer_ = std::make_unique<QtSongPlayer>();
    player = ownPlayer_.get();
  }
  player_ = player;

  auto* layout = new QVBoxLayout(this);
  BuildMenus();
  layout->setMenuBar(findChild<QMenuBar*>());
  layout->addWidget(BuildListButtons());
  model_ = new ShowListModel(list_, this);
  grid_ = new QTableView;
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(kRowTwips / kTwipsPerPixel);
  int width = 0;
  for (int c = 0; c < ShowListModel::kColumns; ++c) {
    grid_->setColumnWidth(c, kColumnTwips[static_cast<std::size_t>(c)] / kTwipsPerPixel);
    width += kColumnTwips[static_cast<std::size_t>(c)] / kTwipsPerPixel;
  }
  grid_->setMinimumSize(width + 4, (kRowTwips / kTwipsPerPixel) * 8);
  layout->addWidget(grid_, 1);
  auto* controls = new QHBoxLayout;
  controls->addWidget(BuildProgramControls());
  controls->addWidget(BuildSongControls(), 1);
  layout->addLayout(controls);
  resize(width + 40, 680);

  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!showing_ && current.isValid()) list_.SelectRow(current.row() + 1);
          });
  connect(grid_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { list_.DoubleClickRow(index.row() + 1); });

  list_.SetView(this);
  list_.SetSongPlayer(player_);
  // The engine's thread and the recorder's clock reach the dialog through its event queue.
  list_.SetDispatcher([this](std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
      work();
    } else {
      QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
  });
  {
    const QSignalBlocker block(volumeSlider_);
    volumeSlider_->setValue(list_.VolumeSlider());
  }
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] {
    const QTime now = QTime::currentTime();
    list_.Tick(ClockTime{now.hour(), now.minute(), now.second()});
  });
  timer_->start(kTickMs);
  list_.Start();
  qApp->installEventFilter(this);
}

CDialogMusicLightCtr::~CDialogMusicLightCtr() {
  qApp->removeEventFilter(this);
  list_.SetDispatcher(nullptr);
  list_.SetSongPlayer(nullptr);
  list_.SetView(nullptr);
}

void CDialogMusicLightCtr::BuildMenus() {
  auto* bar = new QMenuBar(this);
  QMenu* sync = bar->addMenu(QStringLiteral("同步播控模式"));
  auto* syncGroup = new QActionGroup(sync);
  for (std::size_t i = 0; i < kSyncModeTexts.size(); ++i) {
    QAction* item = sync->addAction(QtText(kSyncModeTexts[i]));
    item->setCheckable(true);
    syncGroup->addAction(item);
    syncItems_[i] = item;
    connect(item, &QAction::triggered, this, [this, i] { list_.SetSyncMode(static_cast<SyncMode>(i)); });
  }
  QMenu* programs = bar->addMenu(QStringLiteral("程序播放模式"));
  auto* programGroup = new QActionGroup(programs);
  for (std::size_t i = 0; i < kProgramModeTexts.size(); ++i) {
    QAction* item = programs->addAction(QtText(kProgramModeTexts[i]));
    item->setCheckable(true);
    programGroup->addAction(item);
    programItems_[i] = item;
    connect(item, &QAction::triggered, this,
            [this, i] { list_.SetProgramPlayMode(static_cast<ProgramPlayMode>(i)); });
  }
  QMenu* music = bar->addMenu(QStringLiteral("音乐播放模式"));
  auto* musicGroup = new QActionGroup(music);
  for (std::size_t i = 0; i < kMusicModeTexts.size(); ++i) {
    QAction* item = music->addAction(QtText(kMusicModeTexts[i]));
    item->setCheckable(true);
    musicGroup->addAction(item);
    musicItems_[i] = item;
    connect(item, &QAction::triggered, this,
            [this, i] { list_.SetMusicPlayMode(static_cast<MusicPlayMode>(i)); });
  }
  // Shown as it always was; timed starts belong to the timer files.
  bar->addAction(QStringLiteral("定时控制"));
}

QPushButton* CDialogMusicLightCtr::AddButton(const QString& text, void (ShowList::*command)()) {
  auto* button = new QPushButton(text);
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QPushButton::clicked, this, [this, command] { std::invoke(command, list_); });
  return button;
}

QWidget* CDialogMusicLightCtr::BuildListButtons() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* open = AddButton(QStringLiteral("打开列表"), &ShowList::OpenListCommand);
  QPushButton* addProgram = AddButton(QStringLiteral("添加程序"), &ShowList::AddProgramCommand);
  QPushButton* removeProgram = AddButton(QStringLiteral("移除程序"), &ShowList::RemoveProgramCommand);
  QPushButton* clear = AddButton(QStringLiteral("清除列表"), &ShowList::ClearListCommand);
  listEditing_ = {open, addProgram, removeProgram, clear};
  layout->addWidget(open);
  layout->addWidget(AddButton(QStringLiteral("保存列表"), &ShowList::SaveListCommand));
  layout->addWidget(AddButton(QStringLiteral("另存列表"), &ShowList::SaveListAsCommand));
  layout->addSpacing(12);
  layout->addWidget(addProgram);
  layout->addWidget(removeProgram);
  layout->addWidget(AddButton(QStringLiteral("添加音乐"), &ShowList::AddSongCommand));
  layout->addWidget(AddButton(QStringLiteral("移除音乐"), &ShowList::RemoveSongCommand));
  layout->addWidget(clear);
  layout->addSpacing(12);
  doubleClick_ = new QCheckBox(QStringLiteral("双击列表播放程序"));
  doubleClick_->setFocusPolicy(Qt::NoFocus);
  connect(doubleClick_, &QCheckBox::toggled, this, [this](bool on) { list_.SetDoubleClickPlay(on); });
  layout->addWidget(doubleClick_);
  layout->addStretch(1);
  clock_ = new QLabel(QStringLiteral("00:00:00"));
  clock_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  layout->addWidget(clock_);
  return row;
}

QWidget* CDialogMusicLightCtr::BuildProgramControls() {
  auto* box = new QGroupBox(QStringLiteral("灯光程序"));
  auto* layout = new QVBoxLayout(box);
  auto* number = new QHBoxLayout;
  programBox_ = NumberBox();
  connect(programBox_, &QComboBox::activated, this,
          [this](int index) { list_.SelectProgramNumber(index + 1); });
  number->addWidget(new QLabel(QStringLiteral("第")));
  number->addWidget(programBox_);
  number->addWidget(new QLabel(QStringLiteral("号程序")));
  number->addStretch(1);
  step_ = new QLabel(QStringLiteral("0/0"));
  number->addWidget(step_);
  layout->addLayout(number);
  auto* buttons = new QHBoxLayout;
  playProgram_ = AddButton(QStringLiteral("播放程序"), &ShowList::PlayProgramCommand);
  pauseProgram_ = AddButton(QStringLiteral("暂停程序"), &ShowList::PauseProgramCommand);
  stopProgram_ = AddButton(QStringLiteral("停止程序"), &ShowList::StopProgramCommand);
  for (QPushButton* button : {playProgram_, pauseProgram_, stopProgram_}) buttons->addWidget(button);
  layout->addLayout(buttons);
  return box;
}

QWidget* CDialogMusicLightCtr::BuildSongControls() {
  auto* box = new QGroupBox(QStringLiteral("音乐"));
  auto* outer = new QHBoxLayout(box);
  auto* layout = new QVBoxLayout;
  auto* number = new QHBoxLayout;
  songBox_ = NumberBox();
  connect(songBox_, &QComboBox::activated, this, [this](int index) { list_.SelectSongNumber(index + 1); });
  number->addWidget(new QLabel(QStringLiteral("第")));
  number->addWidget(songBox_);
  number->addWidget(new QLabel(QStringLiteral("号歌曲")));
  playMusic_ = AddButton(QStringLiteral("播放音乐"), &ShowList::PlayMusicCommand);
  pauseMusic_ = AddButton(QStringLiteral("暂停音乐"), &ShowList::PauseMusicCommand);
  stopMusic_ = AddButton(QStringLiteral("停止音乐"), &ShowList::StopMusicCommand);
  for (QPushButton* button : {playMusic_, pauseMusic_, stopMusic_}) number->addWidget(button);
  number->addStretch(1);
  layout->addLayout(number);
  auto* song = new QHBoxLayout;
  songSlider_ = new QSlider(Qt::Horizontal);
  songSlider_->setFocusPolicy(Qt::NoFocus);
  songSlider_->setRange(0, 0);
  connect(songSlider_, &QSlider::sliderMoved, this, [this](int seconds) { list_.SeekSong(seconds); });
  connect(songSlider_, &QSlider::actionTriggered, this, [this](int action) {
    // Page clicks move the slider after this signal; take its value once it has moved.
    if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
      QTimer::singleShot(0, this, [this] { list_.SeekSong(songSlider_->value()); });
  });
  position_ = new QLabel(QStringLiteral("00:00 .000"));
  song->addWidget(songSlider_, 1);
  song->addWidget(position_);
  layout->addLayout(song);
  outer->addLayout(layout, 1);
  volumeSlider_ = new QSlider(Qt::Vertical);
  volumeSlider_->setRange(0, 100);
  // The top is loud: the slider's position is 100 - volume, 0 at the top.
  volumeSlider_->setInvertedAppearance(true);
  volumeSlider_->setFocusPolicy(Qt::NoFocus);
  volumeSlider_->setToolTip(QStringLiteral("音量"));
  connect(volumeSlider_, &QSlider::valueChanged, this,
          [this](int position) { list_.SetVolumeSlider(position); });
  outer->addWidget(volumeSlider_);
  return box;
}

QPushButton* CDialogMusicLightCtr::Button(const QString& text) const {
  for (auto* button : findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

QAction* CDialogMusicLightCtr::MenuItem(const QString& text) const {
  for (auto* action : findChildren<QAction*>()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

void CDialogMusicLightCtr::SelectGridRow(int row) {
  const QModelIndex index = model_->index(row - 1, 0);
  if (grid_->currentIndex().row() == row - 1 && grid_->selectionModel()->isRowSelected(row - 1, {})) return;
  grid_->selectionModel()->setCurrentIndex(index,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CDialogMusicLightCtr::ShowListRowsChanged() {
  model_->Refresh();
}

void CDialogMusicLightCtr::ShowListDisplayChanged() {
  showing_ = true;
  const ShowListDisplay& display = list_.display();
  playProgram_->setEnabled(display.program.play);
  pauseProgram_->setEnabled(display.program.pause);
  stopProgram_->setEnabled(display.program.stop);
  programBox_->setEnabled(display.program.programBox);
  playMusic_->setEnabled(display.song.play);
  pauseMusic_->setEnabled(display.song.pause);
  stopMusic_->setEnabled(display.song.stop);
  songBox_->setEnabled(display.song.songBox);
  for (QPushButton* button : listEditing_) button->setEnabled(display.listEditing);
  programBox_->setCurrentIndex(list_.programNumber() - 1);
  songBox_->setCurrentIndex(display.songNumber - 1);
  if (songSlider_->maximum() != display.sliderMaximum) songSlider_->setMaximum(display.sliderMaximum);
  // The operator's drag wins over the song's progress.
  if (!songSlider_->isSliderDown()) {
    const QSignalBlocker block(songSlider_);
    songSlider_->setValue(display.sliderPosition);
  }
  position_->setText(QtText(display.positionText));
  if (!display.stepText.empty()) step_->setText(QtText(display.stepText));
  if (!display.clockText.empty()) clock_->setText(QtText(display.clockText));
  SelectGridRow(display.currentRow);
  syncItems_[static_cast<std::size_t>(list_.syncMode())]->setChecked(true);
  programItems_[static_cast<std::size_t>(list_.programPlayMode())]->setChecked(true);
  musicItems_[static_cast<std::size_t>(list_.musicPlayMode())]->setChecked(true);
  showing_ = false;
}

bool CDialogMusicLightCtr::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this || key->isAutoRepeat())
    return QDialog::eventFilter(watched, event);
  switch (key->key()) {
    case Qt::Key_Escape:
      list_.KeyPressed(ShowListKey::Escape);
      setFocus();
      return true;
    case Qt::Key_Space:
      list_.KeyPressed(ShowListKey::Space);
      return true;
    case Qt::Key_1:
      list_.KeyPressed(ShowListKey::Digit1);
      return true;
    case Qt::Key_2:
      list_.KeyPressed(ShowListKey::Digit2);
      return true;
    case Qt::Key_3:
      list_.KeyPressed(ShowListKey::Digit3);
      return true;
    default:
      return QDialog::eventFilter(watched, event);
  }
}

}  // namespace tavir
