/*
 * Lays out the group window with fixed geometry: a grid of channel check boxes with column and row
 * buttons on the left, and a panel at x = kPanelLeft holding the level slider, the toggles, the
 * interval fields, the save button and the group and bind buttons. Each control forwards its
 * action to ChannelGroups and then redraws what that action may have changed, so the widgets only
 * mirror the groups' state. Every redraw blocks signals, so refreshing a box or the slider never
 * feeds a change back. The constructor calls groups_.Open() before anything is built or shown.
 */
#include "console/ui/channel_group_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "console/ui/scroll_action.h"

namespace tavir {
namespace {

constexpr int kChannels = static_cast<int>(kChannelsPerUniverse);
constexpr int kGridLeft = 45;
constexpr int kColumnPitch = 60;
constexpr int kGridTop = 25;
constexpr int kRowPitch = 20;
constexpr int kPanelLeft = 1000;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QPushButton* Button(const QString& text, QWidget* parent, int x, int y, int w, int h) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(x, y, w, h);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The fields hold decimal numbers; anything else reads as 0, which the range checks refuse.
std::uint32_t FieldNumber(const QLineEdit* field) {
  return field->text().trimmed().toUInt();
}

}  // namespace

ChannelGroupWindow::ChannelGroupWindow(ChannelGroups& groups, QWidget* parent)
    : QDialog(parent), groups_(groups) {
  setWindowTitle(QStringLiteral("通道集控"));
  setObjectName(QStringLiteral("ChannelGroupWindow"));
  setModal(false);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(230, 240, 255));
  setPalette(background);
  setAutoFillBackground(true);
  // The width leaves 210 pixels right of kPanelLeft for the 200-wide panel. The height follows the
  // number of grid rows. The size must be fixed here, because BuildControls sizes the panel from
  // height().
  setFixedSize(kPanelLeft + 210, kGridTop + kRowPitch * kGroupRows + 30);

  groups_.Open();
  BuildGrid();
  BuildControls();
  ShowBindings();
  ShowTicks();
  ShowLevel();
}

void ChannelGroupWindow::BuildGrid() {
  for (int c = 0; c < kGroupColumns; ++c) {
    // Column buttons sit at y 5, above the first row of boxes at kGridTop.
    QPushButton* button = Button(QString::number(c + 1), this, kGridLeft + kColumnPitch * c, 5, 40, 16);
    columns_[static_cast<std::size_t>(c)] = button;
    connect(button, &QPushButton::clicked, this, [this, c] {
      groups_.ToggleColumn(c);
      ShowTicks();
    });
  }
  for (int r = 0; r < kGroupRows; ++r) {
    QPushButton* button = Button(QString::number(r + 1), this, 10, 29 + kRowPitch * r, 28, 16);
    rows_[static_cast<std::size_t>(r)] = button;
    connect(button, &QPushButton::clicked, this, [this, r] {
      groups_.ToggleRow(r);
      ShowTicks();
    });
  }
  for (int channel = 0; channel < kChannels; ++channel) {
    // Labels are padded to three digits: channel 0 shows "001" and channel 511 shows "512".
    auto* box = new QCheckBox(QStringLiteral("%1").arg(channel + 1, 3, 10, QLatin1Char('0')), this);
    // Channels fill the grid row by row. If kGroupColumns were 16, channel 20 would sit at row 1,
    // column 4.
    const int row = channel / kGroupColumns;
    const int column = channel % kGroupColumns;
    box->setGeometry(kGridLeft + kColumnPitch * column, kGridTop + kRowPitch * row, 40 + 15, 25);
    box->setFocusPolicy(Qt::NoFocus);
    boxes_[static_cast<std::size_t>(channel)] = box;
    // Only user clicks reach SetTicked. ShowTicks blocks this signal while it redraws.
    connect(box, &QCheckBox::toggled, this, [this, channel](bool on) { groups_.SetTicked(channel, on); });
  }
}

void ChannelGroupWindow::BuildControls() {
  auto* panel = new QGroupBox(QStringLiteral("集控选中的通道"), this);
  panel->setGeometry(kPanelLeft, 5, 200, height() - 15);

  levelText_ = new QLabel(panel);
  levelText_->setGeometry(8, 20, 40, 18);
  levelText_->setAlignment(Qt::AlignCenter);
  slider_ = new QScrollBar(Qt::Vertical, panel);
  slider_->setGeometry(15, 40, 22, 300);
  // One arrow click moves the slider by 1 and a page click by 5, within 0..255.
  slider_->setRange(0, 255);
  slider_->setSingleStep(1);
  slider_->setPageStep(5);
  slider_->setValue(groups_.thumb());
  // actionTriggered is used rather than valueChanged because it carries the kind of move, which
  // OnSlider turns into a ScrollCode.
  connect(slider_, &QAbstractSlider::actionTriggered, this, &ChannelGroupWindow::OnSlider);

  all_ = Button(QStringLiteral("全部"), panel, 50, 40, 135, 25);
  connect(all_, &QPushButton::clicked, this, [this] {
    groups_.ToggleAll();
    ShowTicks();
  });
  oddEven_ = Button(QStringLiteral("奇偶"), panel, 50, 70, 135, 25);
  connect(oddEven_, &QPushButton::clicked, this, [this] {
    groups_.ToggleOddEven();
    ShowTicks();
  });
  interval_ = Button(QStringLiteral("间隔通道"), panel, 50, 100, 80, 25);
  // The interval fields start at step 3, from 1, to 512.
  step_ = new QLineEdit(QStringLiteral("3"), panel);
  step_->setGeometry(135, 100, 50, 25);
  from_ = new QLineEdit(QStringLiteral("1"), panel);
  from_->setGeometry(50, 130, 45, 25);
  auto* arrow = new QLabel(QStringLiteral("--->"), panel);
  arrow->setGeometry(98, 130, 35, 25);
  to_ = new QLineEdit(QStringLiteral("512"), panel);
  to_->setGeometry(135, 130, 50, 25);
  connect(interval_, &QPushButton::clicked, this, [this] {
    groups_.ToggleInterval(FieldNumber(step_), FieldNumber(from_), FieldNumber(to_));
    ShowTicks();
  });
  save_ = Button(QStringLiteral("保存集控表"), panel, 50, 170, 135, 25);
  connect(save_, &QPushButton::clicked, this, [this] { groups_.SaveGroupCommand(); });

  for (std::size_t i = 0; i < kGroupBindings; ++i) {
    // The group and bind rows start at y 355, below the slider, which ends at 340, and sit 30
    // pixels apart.
    const int y = 355 + 30 * static_cast<int>(i);
    groupButtons_[i] = Button(QString(), panel, 10, y, 120, 25);
    bindButtons_[i] = Button(QStringLiteral("绑定"), panel, 135, y, 50, 25);
    // Pressing a group button can change both the ticks and the level, so both are redrawn. A bind
    // can also change the captions.
    connect(groupButtons_[i], &QPushButton::clicked, this, [this, i] {
      groups_.GroupButton(i);
      ShowTicks();
      ShowLevel();
    });
    connect(bindButtons_[i], &QPushButton::clicked, this, [this, i] {
      groups_.BindCommand(i);
      ShowBindings();
      ShowTicks();
      ShowLevel();
    });
  }
}

void ChannelGroupWindow::ShowTicks() {
  for (int channel = 0; channel < kChannels; ++channel) {
    QCheckBox* box = boxes_[static_cast<std::size_t>(channel)];
    // Without the blocker, setChecked would emit toggled and write the same tick back through
    // SetTicked.
    const QSignalBlocker block(box);
    box->setChecked(groups_.ticked(channel));
  }
}

void ChannelGroupWindow::ShowLevel() {
  // The blocker keeps setValue from emitting its own signals while the level is redrawn.
  const QSignalBlocker block(slider_);
  slider_->setValue(groups_.thumb());
  levelText_->setText(Q(groups_.LevelText()));
}

void ChannelGroupWindow::ShowBindings() {
  for (std::size_t i = 0; i < kGroupBindings; ++i) groupButtons_[i]->setText(Q(groups_.ButtonCaption(i)));
}

void ChannelGroupWindow::OnSlider(int action) {
  // Actions with no ScrollCode are ignored. When actionTriggered fires, sliderPosition already
  // holds the position the action moves to, while value does not yet.
  const std::optional<ScrollCode> code = ScrollCodeOfAction(action);
  if (!code) return;
  groups_.MoveSlider(*code, slider_->sliderPosition());
  // Setting the value here also sets the position Qt applies after this signal.
  ShowLevel();
}

}  // namespace tavir
