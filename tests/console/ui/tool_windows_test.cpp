/*
 * Drives the console window's tool windows (channel groups, fixture selection, XY and RGB) through
 * their buttons, sliders, tree and pad, and checks what reaches the DMX output and the fader desk.
 * Each test opens a tool with its top-row button through Open<Window>, acts on its widgets, and
 * reads levels back with Output(universe, channel), whose indices are zero-based, so channel n is
 * index n − 1. FixtureToolsTest patches two eight-channel moving heads at addresses 1 and 9 and a
 * four-channel colour fixture at 17 before each test. The scripted operator returns file paths and
 * answers that were queued before the click that asks for them, and it records every message
 * shown. Desk labels are read only after Settle, because the desk's refresh is queued.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "common/file_io.h"
#include "console/ui/channel_group_window.h"
#include "console/ui/fader_panel.h"
#include "console/ui/fixture_selection_window.h"
#include "console/ui/main_window.h"
#include "console/ui/rgb_window.h"
#include "console/ui/xy_window.h"
#include "tests/console/ui/main_window_fixture.h"

namespace tavir {
namespace {

using testing::TempDir;

// An eight-channel moving head with X and Y on its channels 1 and 2. At address 1 these land on
// output indices 0 and 1; at address 9 they land on 8 and 9.
PatchedFixture MovingHead(int number, int startAddress) {
  PatchedFixture f;
  f.used = 1;
  f.number = number;
  f.libraryName = "Spot";
  f.startAddress = static_cast<std::uint16_t>(startAddress);
  f.fixture.kind = FixtureKind::MovingHead;
  f.fixture.channelCount = 8;
  f.fixture.xChannel = 1;
  f.fixture.yChannel = 2;
  return f;
}

// A four-channel colour fixture with red, green and blue on its channels 2 to 4. At address 17
// these are output indices 17, 18 and 19, while index 16 is its first channel.
PatchedFixture ColourFixture(int number, int startAddress) {
  PatchedFixture f;
  f.used = 1;
  f.number = number;
  f.libraryName = "Par";
  f.startAddress = static_cast<std::uint16_t>(startAddress);
  f.fixture.kind = FixtureKind::EffectLight;
  f.fixture.channelCount = 4;
  f.fixture.rgbEnabled = 1;
  f.fixture.redChannel = 2;
  f.fixture.greenChannel = 3;
  f.fixture.blueChannel = 4;
  return f;
}

class ToolWindowsTest : public testing::MainWindowFixture {
 protected:
  // Presses a top-row button and returns the window it brought up.
  template <typename Window>
  Window* Open(const char* buttonText) {
    // click() is programmatic, so the button's handler runs without mouse events. Qt's click()
    // does nothing on a disabled button, so a disabled one shows up as a failure here and again
    // when the window is not found.
    QAbstractButton* button = ButtonWithText(QString::fromUtf8(buttonText));
    EXPECT_NE(button, nullptr) << buttonText;
    if (button != nullptr) {
      EXPECT_TRUE(button->isEnabled()) << buttonText;
      button->click();
    }
    // The tool is found among the console window's children. A tool that was only hidden comes
    // back as the same object.
    auto* tool = window->findChild<Window*>();
    EXPECT_NE(tool, nullptr) << buttonText;
    if (tool) {
      EXPECT_TRUE(tool->isVisible()) << buttonText;
    }
    return tool;
  }
  // The fader desk refresh is queued to the window's thread.
  void Settle() { QCoreApplication::processEvents(); }
  // Counts ticks over all 512 channel boxes.
  int TickedBoxes(ChannelGroupWindow& groups) {
    int n = 0;
    for (int c = 0; c < 512; ++c) n += groups.channelBox(c)->isChecked() ? 1 : 0;
    return n;
  }
  void ClickItem(FixtureSelectionWindow& selection, int k) {
    QTreeWidget* tree = selection.tree();
    const QRect rect = tree->visualItemRect(tree->topLevelItem(k));
    // Clicks 5 px in from the right end of the item's row, at mid height. This keeps away from the
    // check indicator Qt draws at the left of column 0, so the click makes the item current
    // without toggling its check.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 5, rect.center().y()));
  }
};

TEST_F(ToolWindowsTest, GroupIntervalFromOneStepThreeTicksAndUnticksAndFieldErrorsAreSaid) {
  auto* groups = Open<ChannelGroupWindow>("通道集控");
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->windowTitle(), QStringLiteral("通道集控"));
  // With no binding file on disk the window says so on opening; the message is the path followed
  // by the text.
  const std::string binding = (folder / "TR-SubCh" / "SubCh.ini").string();
  EXPECT_EQ(port.LastMessage().text, binding + "磁盘上不存在");
  EXPECT_EQ(groups->channelBox(0)->text(), QStringLiteral("001"));
  EXPECT_EQ(groups->groupButton(9)->text(), QStringLiteral("集控10"));

  groups->intervalButton()->click();  // the fields start at step 3, from 1, to 512
  // Step 3 from 1 to 512 ticks 1, 4, …, 511, which is (511 − 1) / 3 + 1 = 171 boxes. The console's
  // group state holds the same count, and box index 510 is channel 511.
  EXPECT_EQ(TickedBoxes(*groups), 171);
  EXPECT_TRUE(groups->channelBox(0)->isChecked());
  EXPECT_TRUE(groups->channelBox(510)->isChecked()) << "channel 511";
  EXPECT_FALSE(groups->channelBox(1)->isChecked());
  EXPECT_EQ(console().groups().tickedCount(), 171);
  // A second press with the same fields unticks the same channels, back to zero.
  groups->intervalButton()->click();
  EXPECT_EQ(TickedBoxes(*groups), 0);

  struct Case {
    const char* step;
    const char* from;
    const char* to;
    const char* message;
  };
  // Each case sets all three fields and expects exactly one message and no ticks. A step of 600 or
  // a step that is not a number both give the step message, and a start equal to the end is also
  // rejected.
  const Case cases[] = {
      {"600", "1", "512", "间隔数超范围！必须在0~256之间！"}, {"3", "0", "512", "开始通道必须在1~512之间！"},
      {"3", "1", "513", "结束通道必须在1~512之间！"},         {"3", "10", "10", "开始通道小于结束通道！"},
      {"x", "1", "512", "间隔数超范围！必须在0~256之间！"},
  };
  for (const Case& c : cases) {
    port.Clear();
    groups->stepField()->setText(QString::fromUtf8(c.step));
    groups->fromField()->setText(QString::fromUtf8(c.from));
    groups->toField()->setText(QString::fromUtf8(c.to));
    groups->intervalButton()->click();
    EXPECT_EQ(port.Messages(), std::vector<std::string>{c.message}) << c.step << " " << c.from << " " << c.to;
    EXPECT_EQ(TickedBoxes(*groups), 0) << c.step << " " << c.from << " " << c.to;
  }
  groups->stepField()->setText(QStringLiteral("300"));
  groups->fromField()->setText(QStringLiteral("1"));
  groups->toField()->setText(QStringLiteral("512"));
  // Step 300 from 1 ticks only channels 1 and 301, because 601 is past 512.
  groups->intervalButton()->click();
  EXPECT_EQ(TickedBoxes(*groups), 2) << "channels 1 and 301";

  // Hidden and shown again, the window keeps its ticks.
  groups->hide();
  // After hide(), the same button brings back the same window with its ticks.
  EXPECT_EQ(Open<ChannelGroupWindow>("通道集控"), groups);
  EXPECT_EQ(TickedBoxes(*groups), 2);
}

TEST_F(ToolWindowsTest, GroupSliderSetsTheTickedChannelsOfTheUniverseOnDisplayOnly) {
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is emitted by hand to switch the console to universe index 1.
  faders().universeList()->setCurrentIndex(1);
  emit faders().universeList()->activated(1);
  ASSERT_EQ(console().show().currentUniverse, 1);
  auto* groups = Open<ChannelGroupWindow>("通道集控");
  ASSERT_NE(groups, nullptr);
  groups->columnButton(0)->click();
  groups->rowButton(0)->click();
  // Column button 0 ticks 1, 17, …, 497 (32 channels) and row button 0 ticks 1 to 16. Channel 1 is
  // in both, so 16 + 32 − 1 = 47.
  EXPECT_EQ(TickedBoxes(*groups), 47) << "1..16 and 17, 33, ..., 497";
  groups->channelBox(1)->click();  // unticks channel 2 by hand
  EXPECT_FALSE(console().groups().ticked(1));

  groups->levelSlider()->setSliderPosition(55);
  // setSliderPosition alone does not commit the value; SliderMove does. The slider runs inverted
  // against the level, so position 55 gives 255 − 55 = 200.
  groups->levelSlider()->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(groups->levelText()->text(), QStringLiteral("200"));
  EXPECT_EQ(Output(1, 0), 200);
  EXPECT_EQ(Output(1, 1), 0) << "unticked by hand";
  EXPECT_EQ(Output(1, 496), 200);
  EXPECT_EQ(Output(1, 17), 0);
  // Levels go only to the universe on display, so index 0 stays dark.
  for (int c = 0; c < 512; ++c) ASSERT_EQ(Output(0, c), 0) << "universe 1 channel " << c + 1;
  Settle();
  // Desk label 0 is channel 1 of the displayed universe, at 200; label 1 is channel 2, which was
  // unticked.
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("200"));
  EXPECT_EQ(faders().levelLabel(1)->text(), QStringLiteral("0"));

  // A page step adds 5 to the position, from 55 to 60, so the level drops to 255 − 60 = 195.
  groups->levelSlider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(groups->levelSlider()->value(), 60);
  EXPECT_EQ(Output(1, 0), 195);

  // Saved: the level first, then one byte per channel.
  const std::filesystem::path saved = folder / "TR-SubCh" / "front";
  // The save prompt returns a name with no extension, and the window writes front.sub beside it.
  port.QueueSaveFile(saved);
  groups->saveButton()->click();
  const std::vector<std::uint8_t> bytes = ReadFileHead(folder / "TR-SubCh" / "front.sub", 1000).value();
  // The file has 513 bytes. Byte 0 is the level 195; then comes one byte per channel, 1 for
  // channel 1, which is ticked, and 0 for channel 2, which was unticked by hand.
  ASSERT_EQ(bytes.size(), 513u);
  EXPECT_EQ(bytes[0], 195);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 0);

  // Bound to group 3 and reloaded after everything was unticked.
  port.QueueOpenFile(folder / "TR-SubCh" / "front.sub");
  // Binding reads the queued file and names group button 3 after it, without the extension.
  groups->bindButton(2)->click();
  EXPECT_EQ(groups->groupButton(2)->text(), QStringLiteral("front"));
  // The all button toggles, so two presses tick everything and then nothing.
  groups->allButton()->click();
  groups->allButton()->click();
  EXPECT_EQ(TickedBoxes(*groups), 0);
  groups->groupButton(2)->click();
  // The bound group reloads 46 ticks, the earlier 47 less channel 2, together with the saved level
  // 195.
  EXPECT_EQ(TickedBoxes(*groups), 46);
  EXPECT_EQ(groups->levelText()->text(), QStringLiteral("195"));
  port.Clear();
  // Group 1 has no file bound, so pressing it only shows a message.
  groups->groupButton(0)->click();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"未绑定集控通道表文件！"});
}

class FixtureToolsTest : public ToolWindowsTest {
 protected:
  // Places the two spots and the colour fixture after the base setup, so every test here starts
  // with three tree items.
  void SetUp() override {
    ToolWindowsTest::SetUp();
    console().patch().PlaceFixture(MovingHead(1, 1));
    console().patch().PlaceFixture(MovingHead(2, 9));
    console().patch().PlaceFixture(ColourFixture(3, 17));
  }
};

TEST_F(FixtureToolsTest, SelectionButtonsCheckTheTreeItems) {
  auto* selection = Open<FixtureSelectionWindow>("选灯组控");
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->windowTitle(), QStringLiteral("选择灯具控制"));
  ASSERT_EQ(selection->tree()->topLevelItemCount(), 3);
  // The text is the number and library name, the universe, then the first and last address: 17 + 4
  // − 1 = 20 for the colour fixture.
  EXPECT_EQ(selection->tree()->topLevelItem(0)->text(0), QStringLiteral("1-Spot:1U->1~8"));
  EXPECT_EQ(selection->tree()->topLevelItem(2)->text(0), QStringLiteral("3-Par:1U->17~20"));

  // 同类灯 needs a current item. Before any click there is none, so it only warns.
  selection->button(QStringLiteral("同类灯"))->click();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"请先在左边列表里选中一种灯！"});

  struct Case {
    const char* button;
    std::array<bool, 3> checks;
  };
  const Case cases[] = {
      {"全部灯", {true, true, true}},
      {"全不选", {false, false, false}},
      {"奇数灯", {true, false, true}},
      {"偶数灯", {false, true, false}},
  };
  // Each button sets both the tree checks and the console's selection entries, and these must
  // agree item by item.
  for (const Case& c : cases) {
    selection->button(QString::fromUtf8(c.button))->click();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(selection->tree()->topLevelItem(k)->checkState(0) == Qt::Checked, c.checks[k])
          << c.button << " " << k;
      EXPECT_EQ(console().selection().entry(static_cast<std::size_t>(k)).selected != 0, c.checks[k])
          << c.button << " " << k;
    }
  }
  // "偶数灯" left the second spot checked; clicking the first adds every spot.
  ClickItem(*selection, 0);
  EXPECT_EQ(selection->currentName()->text(), QStringLiteral("Spot"));
  selection->button(QStringLiteral("同类灯"))->click();
  EXPECT_EQ(selection->tree()->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(selection->tree()->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

TEST_F(FixtureToolsTest, SelectedSpotsFollowThePadAndTheXyButtons) {
  auto* selection = Open<FixtureSelectionWindow>("选灯组控");
  ASSERT_NE(selection, nullptr);
  selection->tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  selection->tree()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // The click makes spot 2 current, which brings up the XY window and scrolls the desk so its
  // first button is channel 9.
  ClickItem(*selection, 1);
  auto* xy = window->findChild<XyWindow*>();
  ASSERT_NE(xy, nullptr);
  EXPECT_TRUE(xy->isVisible()) << "a spot brings the XY window";
  EXPECT_EQ(xy->windowTitle(), QStringLiteral("XY轴控制"));
  Settle();
  EXPECT_EQ(faders().channelButton(0)->text(), QStringLiteral("9")) << "the clicked spot comes into view";

  // The pad click at (200, 50) sets X to 200 and Y to 50 on both checked spots, at indices 0 and 1
  // and at 8 and 9.
  QTest::mouseClick(xy->pad(), Qt::LeftButton, {}, QPoint(200, 50));
  struct Step {
    const char* action;  // a button, or empty for the pad click above
    int x;
    int y;
  };
  // Each step builds on the one before. XY轴反 mirrors both axes, 255 − 200 = 55 and 255 − 50 = 205;
  // X+ adds one to X; Y- takes one from Y; XY=127 centres both.
  const Step steps[] = {
      {"", 200, 50}, {"XY轴反", 55, 205}, {"X+ -->", 56, 205}, {"Y-", 56, 204}, {"XY=127", 127, 127},
  };
  for (const Step& s : steps) {
    if (*s.action) xy->button(QString::fromUtf8(s.action))->click();
    for (int start : {0, 8}) {
      EXPECT_EQ(Output(0, start), s.x) << s.action << " spot at " << start + 1;
      EXPECT_EQ(Output(0, start + 1), s.y) << s.action << " spot at " << start + 1;
    }
    EXPECT_EQ(xy->text(0)->text(), QStringLiteral("X轴：%1").arg(s.x)) << s.action;
    EXPECT_EQ(xy->text(1)->text(), QStringLiteral("Y轴：%1").arg(s.y)) << s.action;
  }
  EXPECT_EQ(Output(0, 16), 0) << "the colour fixture is not a spot";

  // With X locked a pad click moves only Y.
  xy->button(QStringLiteral("锁定X轴"))->click();
  // With X held at 127, the click at (10, 90) moves only Y. The desk starts at channel 9, so its
  // label 1 is channel 10, spot 2's Y.
  QTest::mouseClick(xy->pad(), Qt::LeftButton, {}, QPoint(10, 90));
  EXPECT_EQ(Output(0, 0), 127);
  EXPECT_EQ(Output(0, 1), 90);
  Settle();
  EXPECT_EQ(faders().levelLabel(1)->text(), QStringLiteral("90")) << "the desk shows channel 10";
}

TEST_F(FixtureToolsTest, ColourFixtureFollowsTheSlidersAndTheColourDialog) {
  auto* selection = Open<FixtureSelectionWindow>("选灯组控");
  ASSERT_NE(selection, nullptr);
  ClickItem(*selection, 0);
  // Clicking the colour fixture after a spot hides the XY window and shows the RGB window.
  ClickItem(*selection, 2);
  auto* rgb = window->findChild<RgbWindow*>();
  ASSERT_NE(rgb, nullptr);
  EXPECT_TRUE(rgb->isVisible());
  EXPECT_FALSE(window->findChild<XyWindow*>()->isVisible()) << "a colour fixture hides the XY window";
  EXPECT_EQ(rgb->windowTitle(), QStringLiteral("RGB颜色控制"));
  EXPECT_EQ(rgb->levelText(RgbColour::Red)->text(), QStringLiteral("0"));
  // The colour sliders are inverted too: value 255, with the thumb at the bottom, is level 0.
  EXPECT_EQ(rgb->slider(RgbColour::Red)->value(), 255) << "thumb at the bottom";

  rgb->slider(RgbColour::Red)->setSliderPosition(0);
  rgb->slider(RgbColour::Red)->triggerAction(QAbstractSlider::SliderMove);
  rgb->slider(RgbColour::Green)->triggerAction(QAbstractSlider::SliderPageStepSub);
  rgb->slider(RgbColour::Blue)->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // Red at position 0 gives 255. A green page step takes 255 to 250, level 5, and a blue single
  // step takes 255 to 254, level 1.
  EXPECT_EQ(Output(0, 17), 255);
  EXPECT_EQ(Output(0, 18), 5);
  EXPECT_EQ(Output(0, 19), 1);
  EXPECT_EQ(rgb->levelText(RgbColour::Red)->text(), QStringLiteral("255"));
  EXPECT_EQ(rgb->levelText(RgbColour::Green)->text(), QStringLiteral("5"));
  EXPECT_EQ(rgb->slider(RgbColour::Green)->value(), 250);

  // The colour dialog starts from the current levels; cancel changes nothing.
  std::vector<QColor> starts;
  std::optional<QColor> answer = std::nullopt;
  // Replaces the colour dialog. It records the colour it starts from and returns answer, where
  // nullopt means cancel.
  rgb->SetColourChooser([&](const QColor& start) {
    starts.push_back(start);
    return answer;
  });
  rgb->paletteButton()->click();
  EXPECT_EQ(Output(0, 17), 255);
  answer = QColor(10, 20, 30);
  // The second pick, (10, 20, 30), sets all three levels; the blue slider moves to 255 − 30 = 225
  // and the swatch shows the picked colour.
  rgb->paletteButton()->click();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], QColor(255, 5, 1));
  EXPECT_EQ(Output(0, 17), 10);
  EXPECT_EQ(Output(0, 18), 20);
  EXPECT_EQ(Output(0, 19), 30);
  EXPECT_EQ(rgb->slider(RgbColour::Blue)->value(), 225);
  EXPECT_EQ(rgb->setSwatch()->property("colour").value<QColor>(), QColor(10, 20, 30));

  // A pick on the picture sets the colour under the mouse.
  const QPoint spot(40, 100);
  // The expected colour is read from the picture at the same point before the click, so the check
  // holds whatever the picture shows.
  const QColor expected = rgb->picture()->ColourAt(spot);
  QTest::mouseClick(rgb->picture(), Qt::LeftButton, {}, spot);
  EXPECT_EQ(Output(0, 17), expected.red());
  EXPECT_EQ(Output(0, 18), expected.green());
  EXPECT_EQ(Output(0, 19), expected.blue());
  Settle();
  // The desk starts at the clicked fixture's address 17, so label 1 is channel 18, red.
  EXPECT_EQ(faders().levelLabel(1)->text(), QString::number(expected.red())) << "the desk shows channel 18";
}

TEST_F(FixtureToolsTest, WhileReceivingDmxTheSlidersChangeNoLevel) {
  auto* groups = Open<ChannelGroupWindow>("通道集控");
  auto* rgb = Open<RgbWindow>("RGB控制");
  ASSERT_NE(groups, nullptr);
  ASSERT_NE(rgb, nullptr);
  auto* selection = Open<FixtureSelectionWindow>("选灯组控");
  ASSERT_NE(selection, nullptr);
  selection->tree()->topLevelItem(2)->setCheckState(0, Qt::Checked);
  groups->allButton()->click();
  // Input mode is set directly on the console state, as while DMX is being received.
  console().modes().inputMode = true;

  groups->levelSlider()->triggerAction(QAbstractSlider::SliderPageStepSub);
  // A page step takes the group slider from 255 to 250, but the level stays 0 and nothing is
  // output.
  EXPECT_EQ(groups->levelSlider()->value(), 250) << "only the thumb moves";
  EXPECT_EQ(groups->levelText()->text(), QStringLiteral("0"));
  rgb->slider(RgbColour::Red)->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(rgb->slider(RgbColour::Red)->value(), 255) << "the colour sliders ignore the move";
  EXPECT_EQ(rgb->levelText(RgbColour::Red)->text(), QStringLiteral("0"));
  for (int c = 0; c < 512; ++c) ASSERT_EQ(Output(0, c), 0) << "channel " << c + 1;

  console().modes().inputMode = false;
  // With input mode off, red of the checked colour fixture goes to level 5. Position 252 then
  // gives level 3, and a page step of 5 from there clamps at 255, level 0.
  rgb->slider(RgbColour::Red)->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(Output(0, 17), 5) << "red of the checked colour fixture";
  rgb->slider(RgbColour::Red)->setSliderPosition(252);
  rgb->slider(RgbColour::Red)->triggerAction(QAbstractSlider::SliderMove);
  rgb->slider(RgbColour::Red)->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(rgb->slider(RgbColour::Red)->value(), 255);
  EXPECT_EQ(Output(0, 17), 0);
}

TEST_F(FixtureToolsTest, AnOpenListFollowsFixturesAddedMeanwhileWithNothingChecked) {
  auto* selection = Open<FixtureSelectionWindow>("选灯组控");
  ASSERT_NE(selection, nullptr);
  selection->button(QStringLiteral("全部灯"))->click();
  // What adding a fixture does to the selection.
  console().patch().PlaceFixture(ColourFixture(4, 21));
  // Placing a fixture and rebuilding the selection happen by hand here; the Enter event is what
  // makes the open window reread the list.
  console().selection().Rebuild();
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(selection, &enter);
  ASSERT_EQ(selection->tree()->topLevelItemCount(), 4);
  EXPECT_EQ(selection->tree()->topLevelItem(3)->text(0), QStringLiteral("4-Par:1U->21~24"));
  // After the rebuild every item is unchecked, including the three that 全部灯 had checked.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(selection->tree()->topLevelItem(k)->checkState(0), Qt::Unchecked) << k;
}

}  // namespace
}  // namespace tavir
