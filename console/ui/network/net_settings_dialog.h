#pragma once

#include <QDialog>

#include "console/core/network/net_engine.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/net_setup_commands.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tavir {

class Ipv4Edit;

// The adapter box when the system has no adapter to offer.
inline constexpr char kNoAdapterShown[] = "（未找到可用的网卡）";

// "NET Setup": the network switches, the adapter, the destination address, the Art-Net address,
// the sending interval and the count of ArtDmx accepted. Switches and the Art-Net address act at
// once; closing writes the settings and says that adapter and address changes need a restart.
class CDialogNetSet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCountRefreshMs = 100;

  CDialogNetSet(NetSettings& settings, NetEngine& engine, NetSetupCommands& commands,
                QWidget* parent = nullptr);

  QCheckBox* enableBox() const { return enable_; }
  QCheckBox* sendBox() const { return send_; }
  QCheckBox* receiveBox() const { return receive_; }
  QComboBox* adapterCombo() const { return adapter_; }
  Ipv4Edit* addressEdit() const { return address_; }
  QComboBox* netCombo() const { return net_; }
  QComboBox* subNetCombo() const { return subNet_; }
  QComboBox* universeCombo() const { return universe_; }
  QLineEdit* intervalEdit() const { return interval_; }
  // The interval's spin: up lowers the number, down raises it.
  QToolButton* intervalUp() const { return up_; }
  QToolButton* intervalDown() const { return down_; }
  QLabel* countLabel() const { return count_; }

  // Every way of closing (the close button, Escape) runs the closing steps once.
  void done(int result) override;

 private:
  QWidget* BuildSwitches();
  QWidget* BuildAddressing();
  QComboBox* NumberCombo(int highest, int current);
  void CorrectInterval();
  void StepInterval(int delta);
  void ShowCount();

  NetSettings& settings_;
  NetEngine& engine_;
  NetSetupCommands& commands_;
  bool closed_ = false;
  QCheckBox* enable_ = nullptr;
  QCheckBox* send_ = nullptr;
  QCheckBox* receive_ = nullptr;
  QComboBox* adapter_ = nullptr;
  Ipv4Edit* address_ = nullptr;
  QComboBox* net_ = nullptr;
  QComboBox* subNet_ = nullptr;
  QComboBox* universe_ = nullptr;
  QLineEdit* interval_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QLabel* count_ = nullptr;
  QTimer* countTimer_ = nullptr;
};

}  // namespace tavir
