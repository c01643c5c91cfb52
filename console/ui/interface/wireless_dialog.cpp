#include "console/ui/interface/wireless_dialog.h"

#include <functional>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kOpeningReadMs = 300;
constexpr int kPasswordLength = 10;
const QColor kBackground(255, 240, 230);

QComboBox* List(const QStringList& items) {
  auto* list = new QComboBox;
  list->addItems(items);
  return list;
}

// Selects item `index` of a list of `listSize` items. A value the list does not hold is shown as one
// extra item after them, so that a reply is never hidden behind an empty list.
void ShowIndex(QComboBox* list, int listSize, int index, const QString& valueText) {
  while (list->count() > listSize) list->removeItem(list->count() - 1);
  if (index < listSize) {
    list->setCurrentIndex(index);
    return;
  }
  list->addItem(valueText);
  list->setCurrentIndex(listSize);
}

QStringList Numbers(int first, int last) {
  QStringList items;
  for (int n = first; n <= last; ++n) items << QString::number(n);
  return items;
}

}  // namespace

WirelessDialog::WirelessDialog(WirelessConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
  setWindowTitle(QStringLiteral("USB-DMX512 2.4G Wireless Config"));
  auto* layout = new QVBoxLayout(this);

  auto* radios = new QHBoxLayout;
  on_ = new QRadioButton(QStringLiteral("开启无线"));
  off_ = new QRadioButton(QStringLiteral("关闭无线"));
  hopping_ = new QRadioButton(QStringLiteral("自动选频跳频"));
  manual_ = new QRadioButton(QStringLiteral("手动设置频道"));
  // Two groups of two: on/off and hopping/manual choose apart.
  for (auto pair : {std::pair{on_, off_}, std::pair{hopping_, manual_}}) {
    auto* group = new QButtonGroup(this);
    group->addButton(pair.first);
    group->addButton(pair.second);
    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(pair.first);
    boxLayout->addWidget(pair.second);
    radios->addWidget(box);
  }
  layout->addLayout(radios);
  connect(on_, &QRadioButton::clicked, this, [this] { config_.SetRadio(true); });
  connect(off_, &QRadioButton::clicked, this, [this] { config_.SetRadio(false); });
  connect(hopping_, &QRadioButton::clicked, this, [this] {
    config_.SetManualChannel(false);
    ShowSettings();
  });
  connect(manual_, &QRadioButton::clicked, this, [this] {
    config_.SetManualChannel(true);
    ShowSettings();
  });

  auto* fields = new QGridLayout;
  id_ = List(Numbers(0, kHighestDeviceId));
  channel_ = List(Numbers(1, kHighestChannel + 1));
  rate_ = List({QStringLiteral("250K"), QStringLiteral("1M"), QStringLiteral("2M")});
  power_ = List({QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大"), QStringLiteral("最大")});
  connect(id_, &QComboBox::activated, this, [this](int index) { config_.SelectDeviceId(index); });
  connect(channel_, &QComboBox::activated, this, [this](int index) { config_.SelectChannel(index); });
  connect(rate_, &QComboBox::activated, this, [this](int index) { config_.SelectRate(index); });
  connect(power_, &QComboBox::activated, this, [this](int index) { config_.SelectPower(index); });
  int row = 0;
  for (auto [list, text, command] :
       {std::tuple{id_, "设置ID码", &WirelessConfig::SendDeviceId},
        std::tuple{channel_, "设置频道", &WirelessConfig::SendChannel},
        std::tuple{rate_, "设置速率", &WirelessConfig::SendRate},
        std::tuple{power_, "设置功率", &WirelessConfig::SendPower}}) {
    fields->addWidget(list, row, 0);
    QPushButton* send = AddButton(text, command);
    fields->addWidget(send, row, 1);
    if (list == channel_) setChannel_ = send;
    ++row;
  }
  fields->addWidget(AddButton("更新频道", &WirelessConfig::UpdateChannel), row, 1);
  layout->addLayout(fields);

  auto* passwords = new QGridLayout;
  password_ = new QLineEdit;
  repeat_ = new QLineEdit;
  password_->setMaxLength(kPasswordLength);
  repeat_->setMaxLength(kPasswordLength);
  passwords->addWidget(new QLabel(QStringLiteral("输入密码：")), 0, 0);
  passwords->addWidget(password_, 0, 1);
  passwords->addWidget(new QLabel(QStringLiteral("再次输入：")), 1, 0);
  passwords->addWidget(repeat_, 1, 1);
  setPassword_ = AddButton("设置密码", nullptr);
  readPassword_ = AddButton("读取密码", &WirelessConfig::ReadPasswordCommand);
  connect(setPassword_, &QPushButton::clicked, this,
          [this] { config_.SetPasswordCommand(Utf8Text(password_->text()), Utf8Text(repeat_->text())); });
  passwords->addWidget(setPassword_, 0, 2);
  passwords->addWidget(readPassword_, 1, 2);
  layout->addLayout(passwords);

  auto* whole = new QHBoxLayout;
  QPushButton* writeAll = AddButton("设置-->全部无线参数", nullptr);
  connect(writeAll, &QPushButton::clicked, this, [this] { config_.WriteAllCommand(Utf8Text(password_->text())); });
  whole->addWidget(writeAll);
  whole->addWidget(AddButton("读取<--无线参数", &WirelessConfig::ReadCommand));
  whole->addWidget(AddButton("恢复出厂设置", &WirelessConfig::FactoryResetCommand));
  layout->addLayout(whole);

  ShowSettings();
  opening_ = new QTimer(this);
  connect(opening_, &QTimer::timeout, this, [this] {
    if (!config_.OpeningTick()) opening_->stop();
    ShowSettings();
  });
  opening_->start(kOpeningReadMs);
}

WirelessDialog::~WirelessDialog() { config_.Closed(); }

QPushButton* WirelessDialog::AddButton(const char* text, void (WirelessConfig::*command)()) {
  auto* button = new QPushButton(QtText(text));
  button->setAutoDefault(false);
  if (command != nullptr) {
    connect(button, &QPushButton::clicked, this, [this, command] {
      std::invoke(command, config_);
      ShowSettings();
    });
  }
  return button;
}

QPushButton* WirelessDialog::button(const QString& text) const {
  for (auto* candidate : findChildren<QPushButton*>()) {
    if (candidate->text() == text) return candidate;
  }
  return nullptr;
}

void WirelessDialog::ShowSettings() {
  const WirelessSettings& s = config_.settings();
  (s.radioOn != 0 ? on_ : off_)->setChecked(true);
  const bool channelOn = config_.channelControlsEnabled();
  (channelOn ? manual_ : hopping_)->setChecked(true);
  ShowIndex(id_, kHighestDeviceId + 1, s.deviceId, QString::number(s.deviceId));
  ShowIndex(channel_, kHighestChannel + 1, s.channel, QString::number(s.channel + 1));
  ShowIndex(rate_, kHighestRate + 1, s.rate, QString::number(s.rate));
  ShowIndex(power_, kHighestPower + 1, s.power, QString::number(s.power));
  channel_->setEnabled(channelOn);
  setChannel_->setEnabled(channelOn);
  for (QWidget* widget : std::initializer_list<QWidget*>{password_, repeat_, setPassword_, readPassword_}) {
    widget->setEnabled(config_.passwordControlsEnabled());
  }
}

void WirelessDialog::paintEvent(QPaintEvent* event) {
  QPainter(this).fillRect(rect(), kBackground);
  QDialog::paintEvent(event);
}

}  // namespace tavir
