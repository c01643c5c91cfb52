#pragma once

#include <QDialog>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/output/ola/ola_input.h"
#include "console/core/output/ola/ola_output.h"
#include "console/core/output/ola/ola_settings.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;

namespace tavir {

inline constexpr char kOlaDialogTitle[] = "OLA输出设置";
inline constexpr char kOlaOffText[] = "OLA输出未开启";
inline constexpr char kOlaNoUniverseText[] = "不输出";
inline constexpr char kOlaInputOffText[] = "OLA输入未开启";

// "OLA输出设置": the OLA output's switch, the OLA universe for each console universe and what the
// output is doing now; the same for the OLA input (one OLA universe into console universe 1 or 2).
// Changes act at once; closing writes section "OLA" of the settings.
class OlaOutputDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kStatusRefreshMs = 200;

  OlaOutputDialog(OlaSettings& settings, const OlaOutput& output, const OlaInput& input, ProfileFile& file,
                  OperatorPort& port, QWidget* parent = nullptr);

  QCheckBox* enableBox() const { return enable_; }
  QSpinBox* universe1Spin() const { return universes_[0]; }
  QSpinBox* universe2Spin() const { return universes_[1]; }
  QLabel* statusLabel() const { return status_; }
  QCheckBox* inputEnableBox() const { return inputEnable_; }
  QSpinBox* inputUniverseSpin() const { return inputUniverse_; }
  QComboBox* inputTargetCombo() const { return inputTarget_; }
  QLabel* inputStatusLabel() const { return inputStatus_; }

  void done(int result) override;

 private:
  void BuildInput(QGridLayout* grid, int row);
  void ShowStatus();

  OlaSettings& settings_;
  const OlaOutput& output_;
  const OlaInput& input_;
  ProfileFile& file_;
  OperatorPort& port_;
  QCheckBox* enable_ = nullptr;
  QSpinBox* universes_[2] = {nullptr, nullptr};
  QLabel* status_ = nullptr;
  QCheckBox* inputEnable_ = nullptr;
  QSpinBox* inputUniverse_ = nullptr;
  QComboBox* inputTarget_ = nullptr;
  QLabel* inputStatus_ = nullptr;
  QTimer* statusTimer_ = nullptr;
};

}  // namespace tavir
