#include "console/ui/interface/device_clock_dialog.h"

#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kPollMs = 200;

QPushButton* DialogButton(const char* text) {
  auto* button = new QPushButton(QtText(text));
  button->setAutoDefault(false);
  return button;
}

CivilTime CivilOf(const QDateTime& time) {
  const QDate date = time.date();
  const QTime clock = time.time();
  return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

}  // namespace

DeviceClockDialog::DeviceClockDialog(DeviceClock& clock, QWidget* parent)
    : QDialog(parent), clock_(clock), openDocument_([](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
      }) {
  setWindowTitle(QStringLiteral("实时时钟RTC"));
  auto* layout = new QGridLayout(this);

  deviceTime_ = new QLabel(QtText(clock_.deviceTimeText()));
  deviceTime_->setMinimumWidth(260);
  sync_ = DialogButton("同步 电脑时钟");
  layout->addWidget(deviceTime_, 0, 0, 1, 2);
  layout->addWidget(sync_, 0, 2);

  picker_ = new QDateTimeEdit(QDateTime::currentDateTime());
  picker_->setDisplayFormat(QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
  picker_->setMinimumDate(QDate(1990, 1, 1));
  setByHand_ = DialogButton("手动 修改设备时钟");
  layout->addWidget(picker_, 1, 0, 1, 2);
  layout->addWidget(setByHand_, 1, 2);

  correction_ = new QLineEdit(QtText(clock_.openingCorrectionText()));
  up_ = new QToolButton;
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton;
  down_->setArrowType(Qt::DownArrow);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(up_);
  spin->addWidget(down_);
  auto* correctionRow = new QHBoxLayout;
  correctionRow->addWidget(new QLabel(QStringLiteral("每30天快多少秒?：")));
  correctionRow->addWidget(correction_);
  correctionRow->addLayout(spin);
  correct_ = DialogButton("修正时间");
  layout->addLayout(correctionRow, 2, 0, 1, 2);
  layout->addWidget(correct_, 2, 2);

  pcTime_ = new QLabel;
  showLog_ = DialogButton("查看最近校准时间");
  layout->addWidget(new QLabel(QStringLiteral("当前电脑时钟：")), 3, 0);
  layout->addWidget(pcTime_, 3, 1);
  layout->addWidget(showLog_, 3, 2);

  adj_ = new QLabel;
  reset_ = DialogButton("复位RTC时钟模块");
  layout->addWidget(new QLabel(QStringLiteral("ADJ:")), 4, 0);
  layout->addWidget(adj_, 4, 1);
  layout->addWidget(reset_, 4, 2);

  connect(sync_, &QPushButton::clicked, this, [this] { clock_.SyncToPcCommand(); });
  connect(setByHand_, &QPushButton::clicked, this,
          [this] { clock_.SetByHandCommand(CivilOf(picker_->dateTime())); });
  connect(correct_, &QPushButton::clicked, this, [this] { clock_.CorrectCommand(Utf8Text(correction_->text())); });
  connect(reset_, &QPushButton::clicked, this, [this] { clock_.ResetCommand(); });
  connect(showLog_, &QPushButton::clicked, this,
          [this] { openDocument_(QString::fromStdString(clock_.log().path().string())); });
  connect(up_, &QToolButton::clicked, this, [this] { StepCorrection(1); });
  connect(down_, &QToolButton::clicked, this, [this] { StepCorrection(-1); });
  connect(correction_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const auto replaced = DeviceClock::CorrectionTyped(Utf8Text(text))) correction_->setText(QtText(*replaced));
  });

  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &DeviceClockDialog::Poll);
  poll_->start(kPollMs);
}

void DeviceClockDialog::Poll() {
  clock_.Tick();
  deviceTime_->setText(QtText(clock_.deviceTimeText()));
  adj_->setText(QtText(clock_.adjText()));
  pcTime_->setText(QtText(clock_.pcTimeText()));
}

void DeviceClockDialog::StepCorrection(int steps) {
  correction_->setText(QtText(DeviceClock::CorrectionStepped(Utf8Text(correction_->text()), steps)));
}

}  // namespace tavir
