#include "console/ui/network/sacn_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "console/core/network/net_adapter.h"
#include "console/core/network/sacn_merge.h"
#include "console/ui/network/ipv4_edit.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// Digits only: out-of-range numbers can be typed and are refused with a message on OK, so the
// operator learns the range instead of finding keys that do nothing.
QLineEdit* NumberEdit(int digits, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,%1}$").arg(digits)), edit));
  return edit;
}

std::optional<int> NumberIn(const QLineEdit* edit, int lowest, int highest) {
  bool ok = false;
  const int value = edit->text().toInt(&ok);
  if (!ok || value < lowest || value > highest) return std::nullopt;
  return value;
}

QString UniverseList(const std::vector<std::uint16_t>& universes) {
  QStringList texts;
  for (const std::uint16_t universe : universes) texts << QString::number(universe);
  return texts.join(QStringLiteral(", "));
}

QString CountersText(const SacnReceiveCounters& counters) {
  return QStringLiteral(
             "已合并: %1   序号过期: %2   格式错误: %3\n预览被忽略: %4   其他宇宙: %5   "
             "超出%6个源被忽略: %7")
      .arg(counters.merged)
      .arg(counters.stale)
      .arg(counters.malformed)
      .arg(counters.preview)
      .arg(counters.otherUniverse)
      .arg(kSacnMaxSourcesPerUniverse)
      .arg(counters.tooManySources);
}

}  // namespace

SacnLiveState SacnLiveStateOf(const NetEngine& engine, const NetSettings& settings) {
  return {engine.SacnSources(), engine.SacnCounters(), settings.enabled.load(), engine.SacnOpenError()};
}

SacnSettingsDialog::SacnSettingsDialog(NetEngine& engine, SacnLiveFeed live, ProfileFile& file,
                                       OperatorPort& port, QWidget* parent)
    : QDialog(parent), engine_(engine), live_(std::move(live)), file_(file), port_(port) {
  setWindowTitle(QtText(kSacnDialogTitle));
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setStyleSheet(QStringLiteral("color: #c00000;"));
  layout->addWidget(status_);
  layout->addWidget(BuildSettings());
  layout->addWidget(BuildSources());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(QStringLiteral("确定"));
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  cancel_->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &SacnSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SacnSettingsDialog::reject);
  layout->addWidget(buttons);
  ShowSettings(engine_.sacnSettings());
  liveTimer_ = new QTimer(this);
  connect(liveTimer_, &QTimer::timeout, this, &SacnSettingsDialog::ShowLiveState);
  ShowLiveState();
  liveTimer_->start(kLiveRefreshMs);
}

QWidget* SacnSettingsDialog::BuildSettings() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  send_ = new QCheckBox(QStringLiteral("发送sACN信号 (E1.31，控台DMX1、DMX2按下面的sACN宇宙发出)"), box);
  receive_ = new QCheckBox(
      QStringLiteral("接收其他设备sACN信号 (如接sACN控台或软件，要录制 其他软件的sACN信号 ，请选上)"), box);
  grid->addWidget(send_, 0, 0, 1, 4);
  grid->addWidget(receive_, 1, 0, 1, 4);
  for (int u = 0; u < 2; ++u) {
    universes_[u] = NumberEdit(5, box);
    grid->addWidget(new QLabel(QStringLiteral("DMX%1-->sACN宇宙(1-63999):").arg(u + 1), box), 2 + u, 0);
    grid->addWidget(universes_[u], 2 + u, 1);
  }
  priority_ = NumberEdit(3, box);
  grid->addWidget(new QLabel(QStringLiteral("优先级(0-200):"), box), 2, 2);
  grid->addWidget(priority_, 2, 3);
  name_ = new QLineEdit(box);
  grid->addWidget(new QLabel(QStringLiteral("源名称:"), box), 3, 2);
  grid->addWidget(name_, 3, 3);
  multicast_ = new QRadioButton(QStringLiteral("组播 (239.255.x.x)"), box);
  unicast_ = new QRadioButton(QStringLiteral("单播到设备IP:"), box);
  destination_ = new Ipv4Edit(box);
  ttl_ = new QSpinBox(box);
  ttl_->setRange(1, kSacnHighestTtl);
  grid->addWidget(multicast_, 4, 0);
  grid->addWidget(new QLabel(QStringLiteral("TTL:"), box), 4, 2);
  grid->addWidget(ttl_, 4, 3);
  grid->addWidget(unicast_, 5, 0);
  grid->addWidget(destination_, 5, 1);
  connect(multicast_, &QRadioButton::toggled, this, [this](bool on) {
    ttl_->setEnabled(on);
    destination_->setEnabled(!on);
  });
  preview_ = new QCheckBox(QStringLiteral("接收预览数据 (Preview，一般用于3D模拟，平时请不选)"), box);
  grid->addWidget(preview_, 6, 0, 1, 4);
  return box;
}

QWidget* SacnSettingsDialog::BuildSources() {
  auto* group = new QGroupBox(QStringLiteral("收到的sACN源 (每秒刷新)"), this);
  auto* layout = new QVBoxLayout(group);
  sourceTable_ = new QTableWidget(0, 5, group);
  sourceTable_->setHorizontalHeaderLabels({QStringLiteral("源名称"), QStringLiteral("IP地址"),
                                           QStringLiteral("优先级"), QStringLiteral("宇宙"),
                                           QStringLiteral("包/秒")});
  sourceTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sourceTable_->setSelectionMode(QAbstractItemView::NoSelection);
  sourceTable_->verticalHeader()->hide();
  sourceTable_->setWordWrap(false);
  // Names are long and free-form; the other columns are short numbers.
  QHeaderView* header = sourceTable_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  layout->addWidget(sourceTable_);
  counters_ = new QLabel(group);
  layout->addWidget(counters_);
  return group;
}

void SacnSettingsDialog::ShowSettings(const SacnSettings& settings) {
  send_->setChecked(settings.send);
  receive_->setChecked(settings.receive);
  universes_[0]->setText(QString::number(settings.firstUniverse));
  universes_[1]->setText(QString::number(settings.secondUniverse));
  priority_->setText(QString::number(settings.priority));
  name_->setText(QtText(settings.sourceName));
  // Set both ways so the toggled handler runs whichever is chosen.
  unicast_->setChecked(!settings.multicast);
  multicast_->setChecked(settings.multicast);
  ttl_->setEnabled(settings.multicast);
  destination_->setEnabled(!settings.multicast);
  if (settings.destination != 0) destination_->SetAddress(settings.destination);
  ttl_->setValue(settings.ttl);
  preview_->setChecked(settings.acceptPreview);
}

std::optional<SacnSettings> SacnSettingsDialog::ReadFields() {
  const auto refuse = [this](const char* text, QWidget* field) -> std::optional<SacnSettings> {
    port_.Message(text, kSacnDialogTitle);
    field->setFocus();
    return std::nullopt;
  };
  SacnSettings settings = engine_.sacnSettings();  // keeps the console's CID
  std::uint16_t universes[2] = {};
  for (int u = 0; u < 2; ++u) {
    const auto universe = NumberIn(universes_[u], sacn::kLowestUniverse, sacn::kHighestUniverse);
    if (!universe) return refuse(kSacnBadUniverseText, universes_[u]);
    universes[u] = static_cast<std::uint16_t>(*universe);
  }
  const auto priority = NumberIn(priority_, 0, sacn::kHighestPriority);
  if (!priority) return refuse(kSacnBadPriorityText, priority_);
  const std::string name{sacn::CutSourceName(Utf8Text(name_->text().trimmed()))};
  if (name.empty()) return refuse(kSacnEmptyNameText, name_);
  const bool multicast = multicast_->isChecked();
  std::optional<std::uint32_t> destination = destination_->Address();
  // A partly typed address is refused even for multicast: it would be stored as none.
  const bool destinationTyped = !destination_->text().isEmpty();
  if ((destinationTyped && !destination) || (!multicast && destination.value_or(0) == 0))
    return refuse(kSacnBadDestinationText, destination_);
  settings.firstUniverse = universes[0];
  settings.secondUniverse = universes[1];
  settings.priority = static_cast<std::uint8_t>(*priority);
  settings.sourceName = name;
  settings.send = send_->isChecked();
  settings.receive = receive_->isChecked();
  settings.multicast = multicast;
  settings.destination = destination.value_or(0);
  settings.ttl = ttl_->value();
  settings.acceptPreview = preview_->isChecked();
  return settings;
}

void SacnSettingsDialog::accept() {
  const std::optional<SacnSettings> settings = ReadFields();
  if (!settings) return;
  liveTimer_->stop();
  engine_.SetSacnSettings(*settings);
  // The engine works with the new settings even when the file cannot take them.
  if (Status saved = SaveSacnSettings(*settings, file_); !saved)
    port_.Message(saved.message(), kSacnDialogTitle);
  QDialog::accept();
}

void SacnSettingsDialog::ShowLiveState() {
  const SacnLiveState state = live_();
  ShowSources(state.sources);
  counters_->setText(CountersText(state.counters));
  ShowStatus(state);
}

void SacnSettingsDialog::ShowStatus(const SacnLiveState& state) {
  // With the network off sACN does nothing at all, whatever became of its port.
  QString text;
  if (!state.networkOn) {
    text = QtText(kSacnNetworkOffText);
  } else if (!state.openError.empty()) {
    text = QtText(kSacnPortFailedText) + QtText(state.openError);
  }
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
}

void SacnSettingsDialog::ShowSources(const std::vector<SacnSourceInfo>& sources) {
  sourceTable_->setRowCount(static_cast<int>(sources.size()));
  for (int row = 0; row < static_cast<int>(sources.size()); ++row) {
    const SacnSourceInfo& source = sources[static_cast<std::size_t>(row)];
    const QString cells[] = {QtText(source.name), QtText(DottedAddress(source.address)),
                             QString::number(source.priority), UniverseList(source.universes),
                             QString::number(source.packetsPerSecond)};
    for (int column = 0; column < 5; ++column) {
      auto* item = sourceTable_->item(row, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        sourceTable_->setItem(row, column, item);
      }
      item->setText(cells[column]);
    }
  }
}

}  // namespace tavir
