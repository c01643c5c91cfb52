#include "console/ui/recording/recorder_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kDisplayPeriodMs = 50;
constexpr const char* kWaysNote =
    "录制方式：1. 播放本软件的程序或推杆时录制输出；2. 录制Art-Net网络输入的DMX；3. "
    "在IN模式下录制外部控台的DMX。\n"
    "录制的域数,不能超过盒子支持的最大DMX域数或通道数！否则脱机播放出错!";
constexpr const char* kModeNote = "工作模式(OUT/IN)在主菜单 \"设置(&S)\" 中设置。";

int SecondsOfDay(const QTime& time) {
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}
QTime TimeOfDay(int seconds) {
  return QTime(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

}  // namespace

RecorderDialog::RecorderDialog(DmxRecorder& recorder, QWidget* parent)
    : QDialog(parent), recorder_(recorder) {
  setWindowTitle(QStringLiteral("录制 灯光程序"));
  // The pickers open at the time the window first opens, not the time the console started.
  recorder_.SetTimedRecordingToNow();
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(QtText(kWaysNote));
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addWidget(new QLabel(QtText(kModeNote)));
  layout->addWidget(BuildSettings());
  layout->addWidget(BuildTimed());

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton;
  stop_ = new QPushButton(QStringLiteral("停止录制"));
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  layout->addLayout(buttons);

  auto* displays = new QFormLayout;
  file_ = new QLabel;
  elapsed_ = new QLabel(QtText(recorder_.ElapsedText()));
  clock_ = new QLabel;
  displays->addRow(QStringLiteral("文件名:"), file_);
  displays->addRow(QStringLiteral("录制时长:"), elapsed_);
  displays->addRow(QStringLiteral("实时时间:"), clock_);
  layout->addLayout(displays);

  connect(start_, &QPushButton::clicked, this, [this] {
    recorder_.StartButton();
    ShowState();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    recorder_.StopButton();
    ShowState();
  });
  display_ = new QTimer(this);
  display_->setInterval(kDisplayPeriodMs);
  connect(display_, &QTimer::timeout, this, &RecorderDialog::OnDisplayTimer);
  display_->start();
  ShowState();
}

QWidget* RecorderDialog::BuildSettings() {
  auto* box = new QGroupBox(QStringLiteral("录制设置"));
  auto* form = new QFormLayout(box);
  frameRate_ = new QComboBox;
  for (int rate : kRecordFrameRates) frameRate_->addItem(QString::number(rate), rate);
  frameRate_->setCurrentIndex(frameRate_->findData(recorder_.frameRate()));
  universes_ = new QSpinBox;
  universes_->setRange(1, kDrdMaxUniverses);
  universes_->setValue(recorder_.universeCount());
  newFormat_ = new QCheckBox(QStringLiteral("用新drd格式 (支持SD卡脱机快进退，但文件大些！)"));
  music_ = new QComboBox;
  for (int n = 1; n <= kMusicNumbers; ++n) music_->addItem(QString::number(n));
  form->addRow(QStringLiteral("帧频(帧/秒):"), frameRate_);
  form->addRow(QStringLiteral("录制的DMX域数:"), universes_);
  form->addRow(newFormat_);
  form->addRow(QStringLiteral("音乐号:"), music_);

  connect(frameRate_, &QComboBox::currentIndexChanged, this,
          [this](int index) { recorder_.SetFrameRate(frameRate_->itemData(index).toInt()); });
  connect(universes_, &QSpinBox::valueChanged, this, [this](int count) {
    if (recorder_.SetUniverseCount(count)) return;
    const QSignalBlocker quiet(universes_);
    universes_->setValue(recorder_.universeCount());
  });
  connect(newFormat_, &QCheckBox::toggled, this, [this](bool on) {
    if (recorder_.SetNewFormat(on)) return;
    const QSignalBlocker quiet(newFormat_);
    newFormat_->setChecked(recorder_.newFormat());
  });
  connect(music_, &QComboBox::currentIndexChanged, this,
          [this](int index) { recorder_.SetMusicNumber(index + 1); });
  return box;
}

QWidget* RecorderDialog::BuildTimed() {
  auto* box = new QGroupBox(QStringLiteral("定时录制"));
  auto* form = new QFormLayout(box);
  startTime_ = new QTimeEdit(TimeOfDay(recorder_.timed().startTime()));
  stopTime_ = new QTimeEdit(TimeOfDay(recorder_.timed().stopTime()));
  startTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  stopTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  duration_ = new QLabel;
  timed_ = new QCheckBox(QStringLiteral("启动-->定时"));
  form->addRow(QStringLiteral("启动时间:"), startTime_);
  form->addRow(QStringLiteral("停止时间:"), stopTime_);
  form->addRow(QStringLiteral("时长:"), duration_);
  form->addRow(timed_);

  connect(startTime_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
    recorder_.timed().SetStartTime(SecondsOfDay(time));
    const QSignalBlocker quiet(stopTime_);
    stopTime_->setTime(time);
    ShowDuration();
  });
  connect(stopTime_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
    recorder_.timed().SetStopTime(SecondsOfDay(time));
    ShowDuration();
  });
  connect(timed_, &QCheckBox::toggled, this, &RecorderDialog::OnTimedToggled);
  ShowDuration();
  return box;
}

void RecorderDialog::OnTimedToggled(bool on) {
  if (on && !recorder_.ArmTimedRecording()) {
    const QSignalBlocker quiet(timed_);
    timed_->setChecked(false);
  }
  if (!on) recorder_.timed().Disarm();
  ShowState();
}

void RecorderDialog::ShowDuration() {
  duration_->setText(QtText(recorder_.timed().DurationText()));
}

void RecorderDialog::ShowState() {
  start_->setText(QtText(recorder_.StartCaption()));
  stop_->setEnabled(recorder_.stopEnabled());
  frameRate_->setEnabled(recorder_.frameRateEnabled());
  const bool armed = recorder_.timed().armed();
  startTime_->setEnabled(!armed);
  stopTime_->setEnabled(!armed);
  if (timed_->isChecked() != armed) {
    const QSignalBlocker quiet(timed_);
    timed_->setChecked(armed);
  }
  file_->setText(QString::fromStdString(recorder_.filePath().string()));
}

void RecorderDialog::OnDisplayTimer() {
  const DmxRecorder::State before = recorder_.state();
  recorder_.DisplayTick();
  elapsed_->setText(QtText(recorder_.ElapsedText()));
  clock_->setText(QtText(recorder_.clockText()));
  if (recorder_.state() != before || timed_->isChecked() != recorder_.timed().armed()) ShowState();
}

void RecorderDialog::closeEvent(QCloseEvent* event) {
  // Only hidden: a recording goes on, and the menu shows the window again.
  event->ignore();
  hide();
}

}  // namespace tavir
