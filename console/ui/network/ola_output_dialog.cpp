#include "console/ui/network/ola_output_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include "ui_common/qt_text.h"

namespace tavir {

OlaOutputDialog::OlaOutputDialog(OlaSettings& settings, const OlaOutput& output, const OlaInput& input,
                                 ProfileFile& file, OperatorPort& port, QWidget* parent)
    : QDialog(parent), settings_(settings), output_(output), input_(input), file_(file), port_(port) {
  setWindowTitle(QtText(kOlaDialogTitle));
  auto* grid = new QGridLayout(this);
  enable_ = new QCheckBox(QStringLiteral("开启 OLA输出（经olad输出到OLA驱动的任何接口）"), this);
  enable_->setChecked(settings_.enabled.load());
  connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
    settings_.enabled = on;
    ShowStatus();
  });
  grid->addWidget(enable_, 0, 0, 1, 2);
  std::atomic<int>* targets[2] = {&settings_.universe1, &settings_.universe2};
  for (int u = 0; u < 2; ++u) {
    auto* spin = new QSpinBox(this);
    spin->setRange(kOlaNoUniverse, kOlaHighestUniverse);
    spin->setSpecialValueText(QtText(kOlaNoUniverseText));
    spin->setValue(targets[u]->load());
    connect(spin, &QSpinBox::valueChanged, this, [target = targets[u]](int value) { *target = value; });
    universes_[u] = spin;
    grid->addWidget(new QLabel(QStringLiteral("DMX%1-->OLA宇宙").arg(u + 1), this), u + 1, 0);
    grid->addWidget(spin, u + 1, 1);
  }
  status_ = new QLabel(this);
  grid->addWidget(status_, 3, 0, 1, 2);
  BuildInput(grid, 4);
  statusTimer_ = new QTimer(this);
  connect(statusTimer_, &QTimer::timeout, this, &OlaOutputDialog::ShowStatus);
  ShowStatus();
  statusTimer_->start(kStatusRefreshMs);
}

void OlaOutputDialog::BuildInput(QGridLayout* grid, int row) {
  inputEnable_ =
      new QCheckBox(QStringLiteral("开启 OLA输入（把一个OLA宇宙收进控台，如接其他软件或DMX输入接口）"), this);
  inputEnable_->setChecked(settings_.inputEnabled.load());
  connect(inputEnable_, &QCheckBox::toggled, this, [this](bool on) {
    settings_.inputEnabled = on;
    ShowStatus();
  });
  grid->addWidget(inputEnable_, row, 0, 1, 2);
  inputUniverse_ = new QSpinBox(this);
  inputUniverse_->setRange(0, kOlaHighestUniverse);
  inputUniverse_->setValue(settings_.inputUniverse.load());
  connect(inputUniverse_, &QSpinBox::valueChanged, this,
          [this](int value) { settings_.inputUniverse = value; });
  grid->addWidget(new QLabel(QStringLiteral("OLA宇宙"), this), row + 1, 0);
  grid->addWidget(inputUniverse_, row + 1, 1);
  inputTarget_ = new QComboBox(this);
  inputTarget_->addItems({QStringLiteral("DMX1"), QStringLiteral("DMX2")});
  inputTarget_->setCurrentIndex(settings_.inputTarget.load());
  connect(inputTarget_, &QComboBox::currentIndexChanged, this,
          [this](int index) { settings_.inputTarget = index; });
  grid->addWidget(new QLabel(QStringLiteral("-->控台"), this), row + 2, 0);
  grid->addWidget(inputTarget_, row + 2, 1);
  inputStatus_ = new QLabel(this);
  grid->addWidget(inputStatus_, row + 3, 0, 1, 2);
}

void OlaOutputDialog::ShowStatus() {
  const std::string text = output_.StatusText();
  status_->setText(QtText(!settings_.enabled.load() ? kOlaOffText : text.c_str()));
  const std::string inputText = input_.StatusText();
  inputStatus_->setText(QtText(!settings_.inputEnabled.load() ? kOlaInputOffText : inputText.c_str()));
}

void OlaOutputDialog::done(int result) {
  statusTimer_->stop();
  if (Status saved = SaveOlaSettings(settings_, file_); !saved)
    port_.Message(saved.message(), kOlaDialogTitle);
  QDialog::done(result);
}

}  // namespace tavir
