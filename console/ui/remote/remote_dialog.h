#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/network/net_adapter.h"
#include "console/core/remote/remote_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavir {

class QrCodeWidget;

inline constexpr char kRemoteDialogTitle[] = "远程控制设置";
inline constexpr char kRemoteBadHttpPort[] = "HTTP端口必须是1到65535之间的数字！";
inline constexpr char kRemoteBadOscPort[] = "OSC端口必须是1到65535之间的数字！";
// Followed by the entry that is not an address.
inline constexpr char kRemoteBadSender[] = "OSC允许的发送方须是IPv4地址（如 192.168.1.20），以逗号分隔：";
inline constexpr char kRemoteKeyNotStored[] = "无法保存访问密钥：";

// "远程控制设置": HTTP and OSC on or off and their ports, the local network and the OSC senders
// it may send from, the fader levels, and the phone page's address (text and QR code) with the
// access key and its "renew" button. OK checks the entries, saves section "REMOTE" and applies it;
// a bad entry is named and nothing is saved.
class RemoteDialog : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<void(const RemoteSettings&)>;

  // `keyPath`: the access key's file (RemoteKeyPath of the working folder). `adapters`: the
  // addresses offered for the page's address.
  RemoteDialog(ProfileFile& file, std::filesystem::path keyPath, Apply apply, OperatorPort& port,
               std::vector<NetAdapter> adapters = ListIpv4Adapters(), QWidget* parent = nullptr);

  QCheckBox* httpBox() const { return http_; }
  QLineEdit* httpPortEdit() const { return httpPort_; }
  QCheckBox* oscBox() const { return osc_; }
  QLineEdit* oscPortEdit() const { return oscPort_; }
  QCheckBox* networkBox() const { return network_; }
  QLineEdit* sendersEdit() const { return senders_; }
  QCheckBox* levelsBox() const { return levels_; }
  QComboBox* addressChoice() const { return adapter_; }
  QLineEdit* addressEdit() const { return address_; }
  QrCodeWidget* qrCode() const { return qr_; }
  QLineEdit* keyEdit() const { return key_; }
  QPushButton* renewButton() const { return renew_; }
  QPushButton* okButton() const { return ok_; }

  void accept() override;

 private:
  void ShowAddress();
  void Renew();

  ProfileFile& file_;
  std::filesystem::path keyPath_;
  Apply apply_;
  OperatorPort& port_;
  QCheckBox* http_ = nullptr;
  QLineEdit* httpPort_ = nullptr;
  QCheckBox* osc_ = nullptr;
  QLineEdit* oscPort_ = nullptr;
  QCheckBox* network_ = nullptr;
  QLineEdit* senders_ = nullptr;
  QCheckBox* levels_ = nullptr;
  QComboBox* adapter_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLabel* loopbackNote_ = nullptr;
  QrCodeWidget* qr_ = nullptr;
  QLineEdit* key_ = nullptr;
  QPushButton* renew_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tavir
