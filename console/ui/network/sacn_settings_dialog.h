#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/network/net_engine.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/sacn_receiver.h"
#include "console/core/network/sacn_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace tavir {

class Ipv4Edit;

inline constexpr char kSacnDialogTitle[] = "sACN设置";
inline constexpr char kSacnBadUniverseText[] = "sACN宇宙必须是1到63999之间的整数！";
inline constexpr char kSacnBadPriorityText[] = "优先级必须是0到200之间的整数！";
inline constexpr char kSacnEmptyNameText[] = "源名称不能为空！";
inline constexpr char kSacnBadDestinationText[] = "单播目标设备IP无效！请填写完整的IP地址，如 192.168.1.20";
inline constexpr char kSacnNetworkOffText[] =
    "网络功能未开启，sACN不发送也不接收（设置→Art-Net/TAVIR-Net网络设置→开启网络功能）";
// Followed by the reason the port could not be opened.
inline constexpr char kSacnPortFailedText[] = "无法接收sACN（发送不受影响）：";

// What the dialog shows live: the sources now sending the console's sACN universes, the receiver's
// counters, and whether the engine can do sACN at all.
struct SacnLiveState {
  std::vector<SacnSourceInfo> sources;
  SacnReceiveCounters counters;
  // The network function (NET_EN): the engine opens its sockets only while it is on.
  bool networkOn = false;
  // Why the sACN port could not be opened; empty when it was.
  std::string openError;
};
using SacnLiveFeed = std::function<SacnLiveState()>;

// The live state of the console's engine.
SacnLiveState SacnLiveStateOf(const NetEngine& engine, const NetSettings& settings);

// "sACN设置": the console as a sACN source and receiver, the live list of the sources seen with
// the receiver's counters, and a status line when the engine cannot do sACN.
// OK checks every field, writes section "SACN" of the settings and hands the settings to the
// engine; Cancel changes nothing.
class SacnSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kLiveRefreshMs = 1000;
  enum SourceColumn { kNameColumn, kAddressColumn, kPriorityColumn, kUniversesColumn, kRateColumn };

  SacnSettingsDialog(NetEngine& engine, SacnLiveFeed live, ProfileFile& file, OperatorPort& port,
                     QWidget* parent = nullptr);

  QCheckBox* sendBox() const { return send_; }
  QCheckBox* receiveBox() const { return receive_; }
  QLineEdit* universeEdit(int index) const { return universes_[index]; }
  QLineEdit* priorityEdit() const { return priority_; }
  QLineEdit* nameEdit() const { return name_; }
  QRadioButton* multicastButton() const { return multicast_; }
  QRadioButton* unicastButton() const { return unicast_; }
  Ipv4Edit* destinationEdit() const { return destination_; }
  QSpinBox* ttlSpin() const { return ttl_; }
  QCheckBox* previewBox() const { return preview_; }
  QTableWidget* sourceTable() const { return sourceTable_; }
  QLabel* countersLabel() const { return counters_; }
  QLabel* statusLabel() const { return status_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

  void accept() override;

 private:
  QWidget* BuildSettings();
  QWidget* BuildSources();
  void ShowSettings(const SacnSettings& settings);
  // The settings the fields give; nothing, after telling the operator why, when one is wrong.
  std::optional<SacnSettings> ReadFields();
  void ShowLiveState();
  void ShowSources(const std::vector<SacnSourceInfo>& sources);
  void ShowStatus(const SacnLiveState& state);

  NetEngine& engine_;
  SacnLiveFeed live_;
  ProfileFile& file_;
  OperatorPort& port_;
  QCheckBox* send_ = nullptr;
  QCheckBox* receive_ = nullptr;
  QLineEdit* universes_[2] = {nullptr, nullptr};
  QLineEdit* priority_ = nullptr;
  QLineEdit* name_ = nullptr;
  QRadioButton* multicast_ = nullptr;
  QRadioButton* unicast_ = nullptr;
  Ipv4Edit* destination_ = nullptr;
  QSpinBox* ttl_ = nullptr;
  QCheckBox* preview_ = nullptr;
  QTableWidget* sourceTable_ = nullptr;
  QLabel* counters_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* liveTimer_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tavir
