#include "console/ui/remote/remote_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "console/core/remote/remote_access_key.h"
#include "console/ui/remote/qr_code_widget.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr std::uint32_t kLoopbackAddress = 0x7F000001;

std::optional<std::uint16_t> PortOf(const QString& text) {
  bool ok = false;
  const int port = text.trimmed().toInt(&ok);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

QString SendersText(const std::vector<std::uint32_t>& senders) {
  QStringList texts;
  for (std::uint32_t sender : senders) texts << QtText(DottedAddress(sender));
  return texts.join(QStringLiteral(", "));
}

}  // namespace

RemoteDialog::RemoteDialog(ProfileFile& file, std::filesystem::path keyPath, Apply apply, OperatorPort& port,
                           std::vector<NetAdapter> adapters, QWidget* parent)
    : QDialog(parent), file_(file), keyPath_(std::move(keyPath)), apply_(std::move(apply)), port_(port) {
  setWindowTitle(QtText(kRemoteDialogTitle));
  const RemoteSettings settings = LoadRemoteSettings(file_);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  http_ = new QCheckBox(QStringLiteral("开启 网页/HTTP远程控制（手机、平板、Companion）"), this);
  http_->setChecked(settings.http);
  httpPort_ = new QLineEdit(QString::number(settings.httpPort), this);
  form->addRow(http_);
  form->addRow(QStringLiteral("HTTP端口："), httpPort_);
  osc_ = new QCheckBox(QStringLiteral("开启 OSC远程控制（UDP）"), this);
  osc_->setChecked(settings.osc);
  oscPort_ = new QLineEdit(QString::number(settings.oscPort), this);
  form->addRow(osc_);
  form->addRow(QStringLiteral("OSC端口："), oscPort_);
  network_ = new QCheckBox(QStringLiteral("允许局域网连接（否则只接受本机）"), this);
  network_->setChecked(settings.allowNetwork);
  form->addRow(network_);
  senders_ = new QLineEdit(SendersText(settings.oscSenders), this);
  senders_->setPlaceholderText(QStringLiteral("如 192.168.1.20, 192.168.1.21"));
  form->addRow(QStringLiteral("允许的OSC发送方："), senders_);
  levels_ = new QCheckBox(QStringLiteral("发送推杆电平"), this);
  levels_->setChecked(settings.faderLevels);
  form->addRow(levels_);

  adapter_ = new QComboBox(this);
  for (const NetAdapter& adapter : adapters) adapter_->addItem(QtText(adapter.displayText), adapter.address);
  adapter_->addItem(QStringLiteral("[127.0.0.1]本机"), kLoopbackAddress);
  form->addRow(QStringLiteral("网卡："), adapter_);
  address_ = new QLineEdit(this);
  address_->setReadOnly(true);
  // Wide enough for the whole address with its key, so it can be read off and checked.
  address_->setMinimumWidth(address_->fontMetrics().horizontalAdvance(QStringLiteral("0").repeated(72)));
  form->addRow(QStringLiteral("手机网页地址："), address_);
  loopbackNote_ = new QLabel(QStringLiteral("只接受本机连接：手机要打开此地址，须先允许局域网连接。"), this);
  loopbackNote_->setWordWrap(true);
  form->addRow(loopbackNote_);
  qr_ = new QrCodeWidget(this);
  qr_->setFixedSize(qr_->sizeHint());
  layout->addWidget(qr_, 1, Qt::AlignHCenter);

  auto* keyRow = new QHBoxLayout;
  key_ = new QLineEdit(this);
  key_->setReadOnly(true);
  renew_ = new QPushButton(QStringLiteral("更新密钥"), this);
  keyRow->addWidget(new QLabel(QStringLiteral("访问密钥："), this));
  keyRow->addWidget(key_, 1);
  keyRow->addWidget(renew_);
  layout->addLayout(keyRow);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);

  if (auto key = LoadOrMakeRemoteKey(keyPath_)) {
    key_->setText(QtText(key.value()));
  } else {
    port_.Message(kRemoteKeyNotStored + key.error().message, kRemoteDialogTitle);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &RemoteDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &RemoteDialog::reject);
  connect(renew_, &QPushButton::clicked, this, &RemoteDialog::Renew);
  connect(httpPort_, &QLineEdit::textChanged, this, &RemoteDialog::ShowAddress);
  connect(network_, &QCheckBox::toggled, this, &RemoteDialog::ShowAddress);
  connect(adapter_, &QComboBox::currentIndexChanged, this, &RemoteDialog::ShowAddress);
  ShowAddress();
}

void RemoteDialog::ShowAddress() {
  const auto port = PortOf(httpPort_->text());
  const std::uint32_t host = adapter_->currentData().toUInt();
  const QString address = QStringLiteral("http://%1:%2/#key=%3")
                              .arg(QtText(DottedAddress(host)))
                              .arg(port.value_or(kRemoteDefaultHttpPort))
                              .arg(key_->text());
  address_->setText(address);
  qr_->SetText(address);
  loopbackNote_->setVisible(!network_->isChecked() && host != kLoopbackAddress);
}

void RemoteDialog::Renew() {
  auto key = RenewRemoteKey(keyPath_);
  if (!key) {
    port_.Message(kRemoteKeyNotStored + key.error().message, kRemoteDialogTitle);
    return;
  }
  key_->setText(QtText(key.value()));
  ShowAddress();
  // The old key is void at once, whether or not the dialog is confirmed: the servers restart with
  // the settings in force.
  apply_(LoadRemoteSettings(file_));
}

void RemoteDialog::accept() {
  RemoteSettings settings;
  settings.http = http_->isChecked();
  settings.osc = osc_->isChecked();
  settings.allowNetwork = network_->isChecked();
  settings.faderLevels = levels_->isChecked();
  const auto httpPort = PortOf(httpPort_->text());
  const auto oscPort = PortOf(oscPort_->text());
  if (!httpPort || !oscPort) {
    QLineEdit* wrong = !httpPort ? httpPort_ : oscPort_;
    port_.Message(!httpPort ? kRemoteBadHttpPort : kRemoteBadOscPort, kRemoteDialogTitle);
    wrong->setFocus();
    wrong->selectAll();
    return;
  }
  settings.httpPort = *httpPort;
  settings.oscPort = *oscPort;
  for (const QString& entry : senders_->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const std::string sender = Utf8Text(entry.trimmed());
    if (sender.empty()) continue;
    const auto address = ParseDottedAddress(sender);
    if (!address) {
      port_.Message(kRemoteBadSender + sender, kRemoteDialogTitle);
      senders_->setFocus();
      return;
    }
    settings.oscSenders.push_back(*address);
  }
  if (Status saved = SaveRemoteSettings(settings, file_); !saved) {
    port_.Message(saved.message(), kRemoteDialogTitle);
    return;
  }
  apply_(settings);
  QDialog::accept();
}

}  // namespace tavir
