#pragma once

#include <QDialog>

#include "console/core/interface/wireless_config.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tavir {

// "USB-DMX512 2.4G Wireless Config": the radio parameters of a wireless box over WirelessConfig.
// Made for one opening; reads the box 300 ms after opening and again on "读取<--无线参数".
class WirelessDialog : public QDialog {
  Q_OBJECT

 public:
  explicit WirelessDialog(WirelessConfig& config, QWidget* parent = nullptr);
  ~WirelessDialog() override;

  QComboBox* idList() const { return id_; }
  QComboBox* channelList() const { return channel_; }
  QComboBox* rateList() const { return rate_; }
  QComboBox* powerList() const { return power_; }
  QRadioButton* radioOn() const { return on_; }
  QRadioButton* radioOff() const { return off_; }
  QRadioButton* hopping() const { return hopping_; }
  QRadioButton* manualChannel() const { return manual_; }
  QLineEdit* passwordEdit() const { return password_; }
  QLineEdit* repeatEdit() const { return repeat_; }
  // The button with `text` ("设置ID码", "设置频道", ...); null when there is none.
  QPushButton* button(const QString& text) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Shows the settings the core holds now, with the enabling rule.
  void ShowSettings();
  QPushButton* AddButton(const char* text, void (WirelessConfig::*command)());

  WirelessConfig& config_;
  QTimer* opening_ = nullptr;
  QComboBox* id_ = nullptr;
  QComboBox* channel_ = nullptr;
  QComboBox* rate_ = nullptr;
  QComboBox* power_ = nullptr;
  QRadioButton* on_ = nullptr;
  QRadioButton* off_ = nullptr;
  QRadioButton* hopping_ = nullptr;
  QRadioButton* manual_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  QPushButton* setChannel_ = nullptr;
  QPushButton* setPassword_ = nullptr;
  QPushButton* readPassword_ = nullptr;
};

}  // namespace tavir
