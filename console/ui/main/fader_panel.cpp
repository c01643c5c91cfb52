/*
 * Builds the fader desk from a grid of channel columns, a paging row and a master column, and
 * hands every operator action to the console's fader bank, editor or output pump. After each
 * action it reads the bank back through ShowFaders and ShowChannelTexts instead of trusting the
 * widgets, so the bank decides what the desk shows. Updates made in code set widgets under
 * QSignalBlocker so that they do not re-enter the handlers, and the two signals tell the grid when
 * the first channel or the universe changed.
 */
#include "console/ui/main/fader_panel.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "console/ui/main/fader_bar.h"
#include "console/ui/main/level_label.h"
#include "console/ui/main/skin.h"
#include "console/ui/main/window_images.h"
#include "console/ui/widgets/scroll_action.h"
#include "ui_common/channel_icons.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kFaderHeight = 120;
// The width of a fader column, as wide as its channel button and text box.
constexpr int kColumnWidth = 30;
// Marks a level or colour as not yet shown; the colour codes run 0 to 3, so the first
// ShowFaderColour always sets one.
constexpr int kNotShown = -1;

// The colour behind fader i: none, selected, or a fixture's colour mark 1 or 2.
enum FaderColour { kPlainFader, kSelectedFader, kMarkedFader1, kMarkedFader2 };

// What fader colour `colour` shows behind the handle; none for a plain fader.
std::optional<QColor> FaderMarkColour(int colour) {
  switch (colour) {
    case kSelectedFader:
      return kSelectedFaderColour;
    case kMarkedFader1:
      return kFixtureMarkColour1;
    case kMarkedFader2:
      return kFixtureMarkColour2;
    default:
      return std::nullopt;
  }
}

// "1   32", "33  64" .. "97  128", "129 160" .. "481 512": the gap narrows as the first number grows.
QString PageButtonText(int page) {
  // Page 0 gives first 1 and a gap of three spaces, "1   32"; page 3 gives 97 and two, "97  128";
  // page 4 gives 129 and one, "129 160".
  const int first = page * 32 + 1;
  const int gap = first < 10 ? 3 : first < 100 ? 2 : 1;
  return QStringLiteral("%1%2%3").arg(first).arg(QString(gap, QLatin1Char(' '))).arg(first + 31);
}

QLabel* RowLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

FaderPanel::FaderPanel(Console& console, QWidget* parent) : QWidget(parent), console_(console) {
  // Filled before ShowFaders runs below, which compares the bank against these arrays.
  shownLevels_.fill(kNotShown);
  shownColours_.fill(kNotShown);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  left->addWidget(BuildFaderRows());
  left->addWidget(BuildPaging());
  layout->addLayout(left, 1);
  layout->addWidget(BuildMaster());
  ShowFaders();
  ShowChannelTexts();
}

QWidget* FaderPanel::BuildFaderRows() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(1);
  grid->setVerticalSpacing(2);
  grid->addWidget(RowLabel(QStringLiteral("备注")), 1, 0);
  grid->addWidget(RowLabel(QStringLiteral("Val:")), 3, 0);
  grid->addWidget(RowLabel(QStringLiteral("CH:")), 4, 0);
  // Column 0 holds the row captions, so fader i sits in grid column i + 1; the rows are icon 0,
  // text 1, fader 2, level 3 and channel button 4.
  for (int i = 0; i < FaderBank::kFaders; ++i) {
    const int column = i + 1;
    icons_[i] = new QLabel;
    icons_[i]->setAlignment(Qt::AlignCenter);
    icons_[i]->setFixedSize(kChannelIconPixels + 4, kChannelIconPixels + 4);
    grid->addWidget(icons_[i], 0, column, Qt::AlignHCenter);

    channelTexts_[i] = new QLineEdit;
    channelTexts_[i]->setReadOnly(true);
    channelTexts_[i]->setProperty("role", "channelText");
    channelTexts_[i]->setFixedWidth(kColumnWidth);
    grid->addWidget(channelTexts_[i], 1, column);

    faders_[i] = new FaderBar;
    faders_[i]->setRange(0, 255);
    faders_[i]->setSingleStep(1);
    faders_[i]->setPageStep(5);
    faders_[i]->setMinimumHeight(kFaderHeight);
    grid->addWidget(faders_[i], 2, column, Qt::AlignHCenter);
    // actionTriggered comes before the value is applied, while sliderPosition already holds the
    // proposed place; OnFaderAction passes that place to the bank.
    connect(faders_[i], &QAbstractSlider::actionTriggered, this,
            [this, i](int action) { OnFaderAction(i, action); });

    levelLabels_[i] = new LevelLabel(QStringLiteral("000"));
    levelLabels_[i]->setAlignment(Qt::AlignCenter);
    levelLabels_[i]->setProperty("role", "value");
    // A label of fixed size lays nothing out again when its text changes with every fade step.
    levelLabels_[i]->setFixedSize(kColumnWidth, levelLabels_[i]->sizeHint().height());
    grid->addWidget(levelLabels_[i], 3, column);

    channelButtons_[i] = new QPushButton(QStringLiteral("000"));
    channelButtons_[i]->setProperty("role", "channel");
    channelButtons_[i]->setFixedWidth(kColumnWidth);
    channelButtons_[i]->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(channelButtons_[i], 4, column);
    // Press and release go to the bank's FlashDown for this fader and to FlashUp, which takes no
    // fader; the desk is shown again from the bank after each.
    connect(channelButtons_[i], &QPushButton::pressed, this, [this, i] {
      console_.faders().FlashDown(i);
      ShowFaders();
    });
    connect(channelButtons_[i], &QPushButton::released, this, [this] {
      console_.faders().FlashUp();
      ShowFaders();
    });
  }
  return box;
}

QWidget* FaderPanel::BuildPaging() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* group = new QGroupBox(QStringLiteral("推杆 对应 DMX地址(32通道为一页)"));
  auto* buttons = new QGridLayout(group);
  buttons->setSpacing(1);
  pages_ = new QButtonGroup(this);
  // One radio button per page, eight to a row, with the page number as its group id, which
  // idClicked passes to OnPage.
  for (int page = 0; page < FaderBank::kPages; ++page) {
    auto* button = new QRadioButton(PageButtonText(page));
    pages_->addButton(button, page);
    buttons->addWidget(button, page / 8, page % 8);
  }
  pages_->button(0)->setChecked(true);
  connect(pages_, &QButtonGroup::idClicked, this, &FaderPanel::OnPage);
  layout->addWidget(group, 1);

  auto* side = new QVBoxLayout;
  scroller_ = new QScrollBar(Qt::Horizontal);
  // The scroller's value is the 0-based first channel plus one: 1 puts channels 1 to 32 on the
  // faders and 481 the last 32, 481 to 512; a page step moves 32.
  scroller_->setRange(1, 481);
  scroller_->setSingleStep(1);
  scroller_->setPageStep(32);
  scroller_->setMinimumWidth(160);
  connect(scroller_, &QScrollBar::valueChanged, this, &FaderPanel::OnScroller);
  side->addWidget(scroller_);
  auto* universeRow = new QHBoxLayout;
  universeRow->addWidget(new QLabel(QStringLiteral("DMX域")));
  universeList_ = new QComboBox;
  universeList_->addItems({QStringLiteral("1"), QStringLiteral("2")});
  // The editor tells the window when the universe changed; FollowUniverse shows it.
  connect(universeList_, &QComboBox::activated, this,
          [this](int index) { console_.editor().SetCurrentUniverse(static_cast<std::uint8_t>(index)); });
  universeRow->addWidget(universeList_);
  side->addLayout(universeRow);
  layout->addLayout(side);
  return row;
}

QWidget* FaderPanel::BuildMaster() {
  auto* box = new QWidget;
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(4, 0, 0, 0);
  // The master fader runs opposite to the master level, as ShowMaster sets it to 255 minus the
  // level; the raw position goes to the pump.
  master_ = new QScrollBar(Qt::Vertical);
  master_->setRange(0, 255);
  master_->setPageStep(5);
  // Set before the handler is connected, so building the desk sends no master level.
  master_->setValue(0);
  master_->setMinimumHeight(kFaderHeight);
  connect(master_, &QScrollBar::valueChanged, this,
          [this](int position) { console_.pump().SetMasterFromFader(position); });
  layout->addWidget(new QLabel(QStringLiteral("总控")), 0, 0, Qt::AlignHCenter);
  layout->addWidget(master_, 1, 0, Qt::AlignHCenter);
  masterValue_ = new QLabel(QStringLiteral("255"));
  masterValue_->setProperty("role", "value");
  masterValue_->setAlignment(Qt::AlignCenter);
  masterValue_->setFixedHeight(masterValue_->sizeHint().height());
  layout->addWidget(masterValue_, 2, 0);
  masterEnable_ = new QCheckBox(QStringLiteral("使能总控"));
  connect(masterEnable_, &QCheckBox::toggled, this,
          [this](bool on) { console_.pump().SetMasterEnabled(on); });
  layout->addWidget(masterEnable_, 3, 0);
  layout->setRowStretch(1, 1);  // the master fader takes the height the channel faders have

  allOn_ = new QPushButton(QStringLiteral("ALL-->255"));
  allOff_ = new QPushButton(QStringLiteral("ALL-->0"));
  blackout_ = new QPushButton(QStringLiteral("黑场"));
  blackout_->setIcon(ButtonIcon(ButtonImage::Blackout));
  connect(allOn_, &QPushButton::clicked, this, [this] {
    console_.pump().SetAllLevels(255);
    // ShowFaders reads positions from the bank, so the bank is refreshed after the pump has
    // changed every level.
    console_.faders().Refresh();
    ShowFaders();
  });
  connect(allOff_, &QPushButton::clicked, this, [this] {
    console_.pump().SetAllLevels(0);
    console_.faders().Refresh();
    ShowFaders();
  });
  connect(blackout_, &QPushButton::clicked, this, [this] { console_.pump().ToggleBlackout(); });
  // All three buttons share the cell beside the master fader, spread by alignment to its top,
  // middle and bottom.
  layout->addWidget(allOn_, 1, 1, Qt::AlignTop);
  layout->addWidget(allOff_, 1, 1, Qt::AlignVCenter);
  layout->addWidget(blackout_, 1, 1, Qt::AlignBottom);
  return box;
}

QAbstractButton* FaderPanel::pageButton(int page) const {
  // QButtonGroup gives null for a page that has no button.
  return pages_->button(page);
}

void FaderPanel::OnFaderAction(int fader, int action) {
  auto code = ScrollCodeOfAction(action);
  // Actions that ScrollCodeOfAction does not map are ignored; otherwise the bank gets the code and
  // the handle's proposed position, and ShowFaders then puts the handle where the bank left it.
  if (!code) return;
  console_.faders().MoveFader(fader, *code, faders_[fader]->sliderPosition());
  ShowFaders();
}

void FaderPanel::OnPage(int page) {
  console_.faders().SelectPage(page);
  AfterFirstChannelChange();
}

void FaderPanel::OnScroller(int position) {
  console_.faders().SetScrollerPosition(position);
  AfterFirstChannelChange();
}

// Shared by paging, the scroller and ShowChannelsOf: the desk is redrawn before the grid hears of
// the new first channel.
void FaderPanel::AfterFirstChannelChange() {
  ShowFaders();
  ShowChannelTexts();
  emit firstChannelChanged(console_.faders().firstChannel());
}

void FaderPanel::FollowUniverse() {
  // In input mode the bank is refreshed with RefreshFromInput, otherwise with Refresh, before the
  // new universe is shown.
  if (console_.modes().inputMode.load()) {
    console_.faders().RefreshFromInput();
  } else {
    console_.faders().Refresh();
  }
  ShowFaders();
  ShowChannelTexts();
  emit universeChanged();
}

void FaderPanel::ShowChannelsOf(int universe, int firstChannel) {
  // A universe outside the list is skipped, while the channel is still brought into view.
  if (universe >= 0 && universe < universeList_->count()) {
    console_.editor().SetCurrentUniverse(static_cast<std::uint8_t>(universe));
  }
  // The 0-based first channel is clamped and made a scroller value: 0 gives 1, and a channel past
  // kLastFirstChannel gives kLastFirstChannel + 1.
  const int position = std::clamp(firstChannel, 0, FaderBank::kLastFirstChannel) + 1;
  if (scroller_->value() != position) {
    scroller_->setValue(position);  // the scroller's handler moves the desk and the grid
  } else {
    // Setting the value the scroller already has emits no valueChanged, so the scroller handler's
    // work is done here directly.
    console_.faders().SetScrollerPosition(position);
    AfterFirstChannelChange();
  }
}

void FaderPanel::ShowFaders() {
  const FaderBank& bank = console_.faders();
  for (int i = 0; i < FaderBank::kFaders; ++i) {
    // The fader itself is compared with what it shows: a drag ignored by the bank moves it back.
    if (const int position = bank.Position(i);
        faders_[i]->value() != position || faders_[i]->sliderPosition() != position) {
      // The blocker keeps setValue from emitting signals while the bank's position is written
      // back.
      const QSignalBlocker block(faders_[i]);
      faders_[i]->setValue(position);
    }
    if (const int level = bank.Level(i); level != shownLevels_[i]) {
      shownLevels_[i] = level;
      levelLabels_[i]->setText(QtText(bank.LevelText(i)));
    }
    if (std::string channel = bank.ChannelText(i); channel != shownChannels_[i]) {
      channelButtons_[i]->setText(QtText(channel));
      shownChannels_[i] = std::move(channel);
    }
    ShowFaderColour(i);
  }
  // The list follows the show's current universe; blocked so that setting it emits no signal.
  if (universeList_->currentIndex() != console_.show().currentUniverse) {
    const QSignalBlocker block(universeList_);
    universeList_->setCurrentIndex(console_.show().currentUniverse);
  }
}

void FaderPanel::ShowFaderColour(int fader) {
  const FaderBank& bank = console_.faders();
  int colour = kPlainFader;
  // The bank's selected fader counts from 1, hence fader + 1; a selection wins over a colour mark.
  if (bank.selectedFader() == fader + 1) {
    colour = kSelectedFader;
  } else if (bank.ColourMark(fader) == 1) {
    colour = kMarkedFader1;
  } else if (bank.ColourMark(fader) == 2) {
    colour = kMarkedFader2;
  }
  if (colour == shownColours_[fader]) return;
  shownColours_[fader] = colour;
  // Reached only when the colour code changed, so an unchanged fader is not repainted.
  faders_[fader]->SetMarkColour(FaderMarkColour(colour));
}

void FaderPanel::ShowChannelTexts() {
  const FaderBank& bank = console_.faders();
  for (int i = 0; i < FaderBank::kFaders; ++i) {
    const QString label = QtText(bank.ChannelLabel(i));
    channelTexts_[i]->setText(label);
    channelTexts_[i]->setToolTip(label);
    faders_[i]->setToolTip(label);
    // The bank's icon number is cast straight to ChannelIcon to pick its pixmap.
    icons_[i]->setPixmap(ChannelIconPixmap(static_cast<ChannelIcon>(bank.ChannelIcon(i))));
  }
}

void FaderPanel::ShowMaster(const QString& text) {
  masterValue_->setText(text);
  // A master set elsewhere (a scene file, a remote client) moves the fader too.
  if (const int position = 255 - console_.show().masterLevel.load(); master_->value() != position) {
    const QSignalBlocker block(master_);
    master_->setValue(position);
  }
}

void FaderPanel::FollowDesk() {
  const int position = console_.faders().firstChannel() + 1;
  // The scroller is moved under a blocker so that OnScroller does not hand the position back to
  // the bank, and the grid hears only of a real move.
  const bool moved = scroller_->value() != position;
  if (moved) {
    const QSignalBlocker block(scroller_);
    scroller_->setValue(position);
  }
  ShowFaders();
  ShowChannelTexts();
  if (moved) emit firstChannelChanged(console_.faders().firstChannel());
}

void FaderPanel::ShowBlackout(bool on, const QString& buttonText) {
  blackout_->setText(buttonText);
  blackout_->setIcon(ButtonIcon(on ? ButtonImage::BlackoutRestore : ButtonImage::Blackout));
}

void FaderPanel::SetEditButtonsEnabled(bool enabled) {
  // Only the two ALL buttons are switched; the blackout button stays enabled.
  allOn_->setEnabled(enabled);
  allOff_->setEnabled(enabled);
}

}  // namespace tavir
