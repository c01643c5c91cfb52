#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "console/core/console.h"
#include "console/ui/main/fader_bar.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tavir {

// The fader desk: 32 channel faders with their icon, label, level and channel rows, paging and the
// channel scroller, the universe list, the master fader and the "ALL" and blackout buttons. A thin
// view over the console's fader bank and output pump.
class FaderPanel : public QWidget {
  Q_OBJECT

 public:
  FaderPanel(Console& console, QWidget* parent = nullptr);

  // Shows what the fader bank holds: positions, level and channel numbers, the selected fader.
  // Only what differs from what is shown is touched, so an unchanged fader is not repainted.
  void ShowFaders();
  // Shows the labels and icons of the channels on the faders.
  void ShowChannelTexts();
  void ShowMaster(const QString& text);
  // The blackout button's text and picture: "恢复" and the lit picture while blacked out.
  void ShowBlackout(bool on, const QString& buttonText);
  void SetEditButtonsEnabled(bool enabled);
  // Shows the universe on display after it changed, whoever changed it: the list, the levels and
  // the channel texts.
  void FollowUniverse();
  // Brings a fixture into view: its universe on display and `firstChannel` (0-based) on the first
  // fader; the grid follows as when the desk is scrolled.
  void ShowChannelsOf(int universe, int firstChannel);
  // Follows the fader bank after something else than this panel moved it (a remote client): the
  // scroller at its first channel, the faders, the texts; the grid follows a new first channel.
  void FollowDesk();

  FaderBar* fader(int i) const { return faders_[i]; }
  QPushButton* channelButton(int i) const { return channelButtons_[i]; }
  QLabel* levelLabel(int i) const { return levelLabels_[i]; }
  QLineEdit* channelText(int i) const { return channelTexts_[i]; }
  QScrollBar* channelScroller() const { return scroller_; }
  QComboBox* universeList() const { return universeList_; }
  QScrollBar* masterFader() const { return master_; }
  QAbstractButton* pageButton(int page) const;

 signals:
  // The universe on display changed; the grid shows the other universe now.
  void universeChanged();
  // The faders' first channel changed; the grid follows.
  void firstChannelChanged(int firstChannel);

 private:
  QWidget* BuildFaderRows();
  QWidget* BuildPaging();
  QWidget* BuildMaster();
  void OnFaderAction(int fader, int action);
  void OnPage(int page);
  void OnScroller(int position);
  void AfterFirstChannelChange();
  void ShowFaderColour(int fader);

  Console& console_;
  std::array<FaderBar*, FaderBank::kFaders> faders_{};
  std::array<QPushButton*, FaderBank::kFaders> channelButtons_{};
  std::array<QLabel*, FaderBank::kFaders> levelLabels_{};
  std::array<QLineEdit*, FaderBank::kFaders> channelTexts_{};
  std::array<QLabel*, FaderBank::kFaders> icons_{};
  QButtonGroup* pages_ = nullptr;
  QScrollBar* scroller_ = nullptr;
  QComboBox* universeList_ = nullptr;
  QScrollBar* master_ = nullptr;
  QLabel* masterValue_ = nullptr;
  QCheckBox* masterEnable_ = nullptr;
  QPushButton* allOn_ = nullptr;
  QPushButton* allOff_ = nullptr;
  QPushButton* blackout_ = nullptr;
  // What each fader shows, so that ShowFaders touches only what changed and an unchanged fader is
  // not repainted. -1 until first shown.
  std::array<int, FaderBank::kFaders> shownLevels_{};
  std::array<std::string, FaderBank::kFaders> shownChannels_{};
  std::array<int, FaderBank::kFaders> shownColours_{};
};

}  // namespace tavir
