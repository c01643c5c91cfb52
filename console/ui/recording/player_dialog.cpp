#include "console/ui/recording/player_dialog.h"

#include <functional>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "console/core/recording/rec_play_time.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kDisplayPeriodMs = 50;

QString PlayTime(std::uint64_t ms) {
  return QtText(FormatPlayTime(ms));
}

}  // namespace

PlayerDialog::PlayerDialog(RecordedPlayer& player, QWidget* parent) : QDialog(parent), player_(player) {
  setWindowTitle(QStringLiteral("播控 录制的灯光程序"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  open_ = new QPushButton(QStringLiteral("打开程序-->"));
  path_ = new QLabel;
  top->addWidget(open_);
  top->addWidget(path_, 1);
  layout->addLayout(top);
  notice_ = new QLabel;
  layout->addWidget(notice_);

  slider_ = new QSlider(Qt::Horizontal);
  slider_->setRange(0, 0);
  layout->addWidget(slider_);

  auto* transport = new QHBoxLayout;
  play_ = new QPushButton;
  stop_ = new QPushButton(QStringLiteral("停止"));
  back_ = new QPushButton(QStringLiteral("<--上一帧"));
  forward_ = new QPushButton(QStringLiteral("下一帧-->"));
  jumpFrame_ = new QLineEdit;
  jump_ = new QPushButton(QStringLiteral("跳帧"));
  for (QWidget* w : std::initializer_list<QWidget*>{play_, stop_, back_, forward_, jumpFrame_, jump_}) {
    transport->addWidget(w);
  }
  layout->addLayout(transport);

  auto* choices = new QFormLayout;
  mode_ = new QComboBox;
  mode_->addItems({QStringLiteral("循环播放"), QStringLiteral("播完停止")});
  music_ = new QComboBox;
  for (int n = 1; n <= 20; ++n) music_->addItem(QString::number(n));
  choices->addRow(QStringLiteral("播放模式"), mode_);
  choices->addRow(QStringLiteral("音乐号"), music_);
  layout->addLayout(choices);
  layout->addWidget(BuildDisplays());

  display_ = new QTimer(this);
  display_->setInterval(kDisplayPeriodMs);
  connect(display_, &QTimer::timeout, this, &PlayerDialog::OnDisplayTimer);

  connect(open_, &QPushButton::clicked, this, [this] {
    player_.OpenButton();
    ShowFile();
    ShowState();
  });
  connect(play_, &QPushButton::clicked, this, [this] {
    player_.PlayButton();
    ShowState();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    player_.StopButton();
    ShowState();
  });
  auto stepped = [this](auto step) {
    return [this, step] {
      std::invoke(step, player_);
      ShowPosition();
    };
  };
  connect(back_, &QPushButton::clicked, this, stepped(&RecordedPlayer::StepBack));
  connect(forward_, &QPushButton::clicked, this, stepped(&RecordedPlayer::StepForward));
  connect(jump_, &QPushButton::clicked, this, [this] {
    player_.Jump(Utf8Text(jumpFrame_->text()));
    ShowPosition();
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    if (slider_->isSliderDown()) return;  // a drag seeks when it is let go
    player_.SliderMoved(static_cast<std::uint64_t>(position));
    ShowPosition();
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    player_.SliderMoved(static_cast<std::uint64_t>(slider_->value()));
    ShowPosition();
  });
  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this](int index) { player_.SetStopAtEnd(index == 1); });
  connect(music_, &QComboBox::currentIndexChanged, this,
          [this](int index) { player_.SetMusicNumber(index + 1); });

  player_.OpenRemembered();
  {
    const QSignalBlocker quiet(mode_);
    mode_->setCurrentIndex(player_.stopAtEnd() ? 1 : 0);
  }
  ShowFile();
  ShowState();
}

QWidget* PlayerDialog::BuildDisplays() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  total_ = new QLabel;
  rate_ = new QLabel;
  progress_ = new QLabel;
  frame_ = new QLabel;
  playTime_ = new QLabel;
  universes_ = new QLabel;
  const std::pair<const char*, QLabel*> rows[] = {{"程序总时间:", total_},  {"帧频:", rate_},
                                                  {"当前进度:", progress_}, {"当前帧:", frame_},
                                                  {"播放时长:", playTime_}, {"DMX域数", universes_}};
  int row = 0;
  for (const auto& [caption, label] : rows) {
    grid->addWidget(new QLabel(QtText(caption)), row / 2, (row % 2) * 2);
    grid->addWidget(label, row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  return box;
}

void PlayerDialog::ShowFile() {
  if (!player_.isOpen()) return;  // a failed open keeps what the displays showed
  const RecordedFileInfo& info = player_.info();
  path_->setText(QString::fromStdString(info.path.string()));
  total_->setText(PlayTime(info.totalMs));
  rate_->setText(QtText(info.frameRateText));
  universes_->setText(QString::number(info.universeCount));
  notice_->setText(QtText(info.formatNotice));
  {
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, static_cast<int>(info.totalMs));
  }
  ShowPosition();
}

void PlayerDialog::ShowPosition() {
  frame_->setText(QString::number(player_.CurrentFrame()));
  progress_->setText(PlayTime(player_.ProgressMs()));
  if (!slider_->isSliderDown()) {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(player_.ProgressMs()));
  }
}

void PlayerDialog::ShowState() {
  play_->setText(QtText(player_.PlayCaption()));
  playTime_->setText(PlayTime(player_.PlayTimeMs()));
  if (player_.state() == RecordedPlayer::State::kPlaying) {
    display_->start();
  } else {
    display_->stop();
  }
  ShowPosition();
}

void PlayerDialog::OnDisplayTimer() {
  player_.DisplayTick();
  playTime_->setText(PlayTime(player_.PlayTimeMs()));
  ShowPosition();
  if (player_.state() != RecordedPlayer::State::kPlaying) ShowState();
}

void PlayerDialog::closeEvent(QCloseEvent* event) {
  player_.CloseRequested();
  event->ignore();
  hide();
}

}  // namespace tavir
