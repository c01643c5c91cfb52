#include "console/ui/network/net_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/ui/network/ipv4_edit.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

QCheckBox* Switch(const char* text, std::atomic<bool>& setting, QWidget* parent) {
  auto* box = new QCheckBox(QtText(text), parent);
  box->setChecked(setting.load());
  QObject::connect(box, &QCheckBox::toggled, parent, [&setting](bool on) { setting = on; });
  return box;
}

}  // namespace

CDialogNetSet::CDialogNetSet(NetSettings& settings, NetEngine& engine, NetSetupCommands& commands,
                             QWidget* parent)
    : QDialog(parent), settings_(settings), engine_(engine), commands_(commands) {
  setWindowTitle(QStringLiteral("NET Setup"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildSwitches());
  layout->addWidget(BuildAddressing());
  countTimer_ = new QTimer(this);
  connect(countTimer_, &QTimer::timeout, this, &CDialogNetSet::ShowCount);
  ShowCount();
  countTimer_->start(kCountRefreshMs);
}

QWidget* CDialogNetSet::BuildSwitches() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  enable_ = Switch("开启 网络功能（TAVIR-Net/Art-Net）", settings_.enabled, this);
  send_ = Switch("发送Art-Net信号 (如接USB-DMX盒子做3D模拟等，请选；如要录制 其他软件的Art-Net信号 ，请不选)",
                 settings_.sendArtNet, this);
  receive_ = Switch("接收其他软件Art-Net信号 (如接Art-Net盒子，要录制 其他软件的Art-Net信号 ，请选上)",
                    settings_.receiveArtNet, this);
  for (QCheckBox* check : {enable_, send_, receive_}) layout->addWidget(check);
  return box;
}

QComboBox* CDialogNetSet::NumberCombo(int highest, int current) {
  auto* combo = new QComboBox(this);
  for (int i = 0; i <= highest; ++i) combo->addItem(QString::number(i));
  combo->setCurrentIndex(current);
  return combo;
}

QWidget* CDialogNetSet::BuildAddressing() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);

  adapter_ = new QComboBox(this);
  for (const NetAdapter& a : settings_.adapterList) adapter_->addItem(QtText(a.displayText));
  adapter_->setCurrentIndex(settings_.selectedAdapter.load());
  adapter_->setPlaceholderText(QtText(kNoAdapterShown));
  connect(adapter_, &QComboBox::currentIndexChanged, this,
          [this](int index) { settings_.selectedAdapter = index; });
  grid->addWidget(new QLabel(QStringLiteral("选择网卡:"), this), 0, 0);
  grid->addWidget(adapter_, 0, 1, 1, 3);

  address_ = new Ipv4Edit(this);
  address_->SetAddress(settings_.destination.load());
  grid->addWidget(new QLabel(QStringLiteral("广播或接收设备IP:"), this), 1, 0);
  grid->addWidget(address_, 1, 1, 1, 3);

  net_ = NumberCombo(kHighestNet, settings_.net.load());
  subNet_ = NumberCombo(kHighestSubNetOrUniverse, settings_.subNet.load());
  universe_ = NumberCombo(kHighestSubNetOrUniverse, settings_.universe.load());
  auto live = [this](QComboBox* combo, std::atomic<std::uint8_t>& setting) {
    connect(combo, &QComboBox::currentIndexChanged, this,
            [&setting](int index) { setting = static_cast<std::uint8_t>(index); });
  };
  live(net_, settings_.net);
  live(subNet_, settings_.subNet);
  live(universe_, settings_.universe);
  grid->addWidget(new QLabel(QStringLiteral("Net(网)"), this), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Sub Net(子网)"), this), 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Universe(DMX域)"), this), 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("DMX1-->"), this), 3, 0);
  grid->addWidget(net_, 3, 1);
  grid->addWidget(subNet_, 3, 2);
  grid->addWidget(universe_, 3, 3);

  interval_ = new QLineEdit(QString::number(settings_.sendInterval.load()), this);
  // Digits only; an empty field is acceptable too, so that leaving it corrects it to 25.
  interval_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), interval_));
  connect(interval_, &QLineEdit::editingFinished, this, &CDialogNetSet::CorrectInterval);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { StepInterval(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { StepInterval(+1); });
  auto* spin = new QHBoxLayout;
  spin->addWidget(interval_);
  spin->addWidget(up_);
  spin->addWidget(down_);
  grid->addWidget(new QLabel(QStringLiteral("刷新间隔(毫秒ms)"), this), 4, 0);
  grid->addLayout(spin, 4, 1, 1, 2);

  count_ = new QLabel(this);
  grid->addWidget(new QLabel(QStringLiteral("接收Art-Net包计数:"), this), 5, 0);
  grid->addWidget(count_, 5, 1);
  return box;
}

void CDialogNetSet::CorrectInterval() {
  const int interval = ParseSendInterval(Utf8Text(interval_->text()));
  settings_.sendInterval = interval;
  interval_->setText(QString::number(interval));
}

void CDialogNetSet::StepInterval(int delta) {
  const int current = ParseSendInterval(Utf8Text(interval_->text()));
  // A number outside the range becomes 25 first; inside it the spin stops at the ends.
  const int stepped = interval_->text().toInt() == current
                          ? std::clamp(current + delta, kLowestSendInterval, kHighestSendInterval)
                          : current;
  settings_.sendInterval = stepped;
  interval_->setText(QString::number(stepped));
}

void CDialogNetSet::ShowCount() {
  count_->setText(QString::number(engine_.counters().receivedArtDmxCount.load()));
}

void CDialogNetSet::done(int result) {
  if (!closed_) {
    if (!commands_.TakeDestination(Utf8Text(address_->text()))) {
      address_->setFocus();
      address_->selectAll();
      return;
    }
    closed_ = true;
    const int interval = commands_.Close(Utf8Text(interval_->text()));
    interval_->setText(QString::number(interval));
    countTimer_->stop();
  }
  QDialog::done(result);
}

}  // namespace tavir
