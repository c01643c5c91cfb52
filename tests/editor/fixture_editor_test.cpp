/*
 * Drives a FixtureEditor rooted in a temporary directory through a ScriptedOperator, which answers
 * the editor's file dialogs and yes/no questions from queued replies and records each message,
 * question and file request it receives. Each test queues the replies an action will consume,
 * calls the editor action, then checks the operator's record, the in-memory record, the field
 * texts and enablement, and what LoadFixtureLibrary reads back from disk. The cases cover how
 * typed numbers are wrapped and corrected, how channel fields mark channels, which fields kind and
 * RGB enable, the open, save and new flows with their failures, and the channel page rows and icon
 * chooser.
 */
#include "editor/fixture_editor.h"

#include <gtest/gtest.h>

#include "common/fixture_library_file.h"
#include "editor/editor_texts.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::ScriptedOperator;
using testing::TempDir;

// These texts are compared byte for byte with the captions and messages the operator records, so
// they must match the editor's own strings exactly.
const std::string kInfo = "信息提示";
const std::string kAboveCount = "通道号 不能大于 总通道数！";
const std::string kZeroCount = "通道总数不能为0 ！";

// Every field that holds a channel number; the above-count check is run over each of them.
constexpr EditorField kChannelFields[] = {EditorField::Red,  EditorField::Green, EditorField::Blue,
                                          EditorField::X,    EditorField::Y,     EditorField::XFine,
                                          EditorField::YFine};

// Members are declared so that dir and op are constructed before editor, which takes both in its
// constructor and creates the library folder under dir.
class FixtureEditorTest : public ::testing::Test {
 protected:
  // The editor's library subfolder, where file dialogs start and test files are written.
  std::filesystem::path Library() const { return dir.path() / "TR-Fixture"; }

  // A fixture of `count` channels with RGB on, so every channel field is enabled.
  void Prepare(const std::string& count) {
    // The count is set first so later channel numbers are checked against it; RGB on enables the
    // colour fields, and the start kind MovingHead already enables the X and Y ones.
    editor.EditField(EditorField::ChannelCount, count);
    editor.SetRgb(true);
  }

  // Writes a library file made from `fixture` and opens it in the editor.
  std::filesystem::path OpenFile(const FixtureType& fixture, const std::string& name = "model.trt") {
    const std::filesystem::path path = Library() / name;
    EXPECT_TRUE(SaveFixtureLibrary(path, fixture).ok());
    // ScriptedOperator answers from its queue, so the path must be queued before OpenLibrary opens
    // the dialog.
    op.QueueOpenFile(path);
    editor.OpenLibrary();
    return path;
  }

  FixtureType Saved(const std::filesystem::path& path) {
    // On a load failure this records a failed expectation with the error message and returns an
    // empty FixtureType, so later comparisons fail instead of crashing.
    auto loaded = LoadFixtureLibrary(path);
    EXPECT_TRUE(loaded.ok()) << path << ": " << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? loaded.value() : FixtureType{};
  }

  TempDir dir;
  ScriptedOperator op;
  FixtureEditor editor{dir.path(), op};
};

TEST_F(FixtureEditorTest, StartsWithTheStartRecordEmptyFieldsAndTheLibraryFolder) {
  EXPECT_TRUE(std::filesystem::is_directory(Library()));
  const FixtureType& record = editor.Record();
  EXPECT_EQ(record, StartFixtureRecord());
  EXPECT_EQ(record.kind, FixtureKind::MovingHead);
  EXPECT_EQ(record.channelCount, 0);
  EXPECT_EQ(record.rgbEnabled, 0);
  for (std::uint8_t channel : {record.redChannel, record.greenChannel, record.blueChannel, record.xChannel,
                               record.yChannel, record.xFineChannel, record.yFineChannel}) {
    EXPECT_EQ(channel, 1);
  }
  EXPECT_EQ(record.channelDescriptions[0], "CH1");
  EXPECT_EQ(record.channelDescriptions[39], "CH40");
  for (ChannelIcon icon : record.channelIcons) EXPECT_EQ(icon, ChannelIcon::Fader);
  EXPECT_TRUE(record.manufacturer.empty() && record.name.empty() && record.iconName.empty());
  // The start record holds channel 1 in every channel field, yet every field text is empty until
  // the user types or a file is opened.
  for (std::size_t f = 0; f < kEditorFieldCount; ++f)
    EXPECT_EQ(editor.FieldText(static_cast<EditorField>(f)), "");
  EXPECT_EQ(editor.CheckedKind(), FixtureKind::MovingHead);
  EXPECT_FALSE(editor.RgbChecked());
  EXPECT_FALSE(editor.DescribeWithIcon());
  EXPECT_TRUE(editor.CurrentPath().empty());
  EXPECT_TRUE(editor.Rows().empty());
}

TEST(FixtureEditorFolder, KeepsAnExistingLibraryFolderAndItsFiles) {
  TempDir dir;
  // An existing folder and its files must survive the editor's constructor unchanged.
  std::filesystem::create_directory(dir.path() / "TR-Fixture");
  testing::WriteText(dir.path() / "TR-Fixture" / "keep.trt", "x");
  ScriptedOperator op;
  FixtureEditor editor(dir.path(), op);
  EXPECT_EQ(testing::ReadText(dir.path() / "TR-Fixture" / "keep.trt"), "x");
  EXPECT_EQ(editor.LibraryFolderPath(), dir.path() / "TR-Fixture");
}

TEST_F(FixtureEditorTest, AtStartSaveAndTheChannelPageRefuseAZeroCountButSaveAsWritesIt) {
  // Save and the channel page each show the zero-count message once; Save As below shows none and
  // writes the start record as it is.
  editor.SaveLibrary();
  editor.ShowChannelPage();
  ASSERT_EQ(op.Messages(), (std::vector<std::string>{kZeroCount, kZeroCount}));
  EXPECT_EQ(op.LastMessage().caption, kInfo);
  EXPECT_TRUE(editor.Rows().empty());

  op.Clear();
  // The dialog answer has no extension; the editor appends .trt and Save As remembers the written
  // path.
  op.QueueSaveFile(Library() / "empty");
  editor.SaveLibraryAs();
  EXPECT_TRUE(op.Messages().empty());
  EXPECT_EQ(Saved(Library() / "empty.trt"), StartFixtureRecord());
  EXPECT_EQ(editor.CurrentPath(), Library() / "empty.trt");
}

TEST_F(FixtureEditorTest, ChannelCountIsCorrectedToOneWithoutAMessage) {
  struct Case {
    const char* typed;
    int count;
    const char* shown;
  };
  // 10^20 - 1 is 255 modulo 256.
  const Case cases[] = {
      {"8", 8, "8"},      {"40", 40, "40"},
      {"41", 1, "1"},     {"0", 1, "1"},
      {"", 1, "1"},       {"257", 1, "1"},
      {"264", 8, "8"},    {"256", 1, "1"},
      {"040", 40, "040"}, {"99999999999999999999", 1, "1"},
  };
  // A typed count keeps the low eight bits of its leading digits, then 0 or anything above 40
  // becomes 1: 264 - 256 = 8, 257 wraps to 1, 256 wraps to 0 and becomes 1. The text is rewritten
  // only when the value was wrapped or corrected, so 040 stays as typed.
  for (const Case& c : cases) {
    editor.EditField(EditorField::ChannelCount, c.typed);
    EXPECT_EQ(editor.Record().channelCount, c.count) << "typed " << c.typed;
    EXPECT_EQ(editor.FieldText(EditorField::ChannelCount), c.shown) << "typed " << c.typed;
  }
  EXPECT_TRUE(op.Messages().empty());
}

TEST_F(FixtureEditorTest, ChannelNumberAboveTheCountIsReportedOnceAndSetToOne) {
  Prepare("8");
  // With a count of 8, typing 9 is over the count, so the editor shows one message and resets the
  // field to 1.
  for (EditorField field : kChannelFields) {
    op.Clear();
    editor.EditField(field, "9");
    ASSERT_EQ(op.Messages(), std::vector<std::string>{kAboveCount});
    EXPECT_EQ(op.LastMessage().caption, kInfo);
    EXPECT_EQ(editor.FieldText(field), "1");

    // Zero and 256 (a zero byte) are corrected silently; 264 is taken as 8.
    op.Clear();
    // 0 and 256 both reach 0 after wrapping and are corrected to 1 without a message; 264 wraps to
    // 8, which fits a count of 8.
    editor.EditField(field, "0");
    editor.EditField(field, "256");
    EXPECT_TRUE(op.Messages().empty());
    EXPECT_EQ(editor.FieldText(field), "1");
    editor.EditField(field, "264");
    EXPECT_TRUE(op.Messages().empty());
    EXPECT_EQ(editor.FieldText(field), "8");
  }
  // The last value typed into each field, 8, is what remains in the record.
  EXPECT_EQ(editor.Record().xChannel, 8);
  EXPECT_EQ(editor.Record().redChannel, 8);
}

TEST_F(FixtureEditorTest, EachChannelFieldMarksItsChannel) {
  struct Case {
    EditorField field;
    const char* typed;
    ChannelIcon icon;
    const char* description;
  };
  const Case cases[] = {
      {EditorField::Red, "2", ChannelIcon::Red, "红色"},
      {EditorField::Green, "3", ChannelIcon::Green, "绿色"},
      {EditorField::Blue, "4", ChannelIcon::Blue, "蓝色"},
      {EditorField::X, "5", ChannelIcon::XAxis, "X轴"},
      {EditorField::Y, "6", ChannelIcon::YAxis, "Y轴"},
      {EditorField::XFine, "7", ChannelIcon::XFine, "X微调"},
      {EditorField::YFine, "8", ChannelIcon::YFine, "Y微调"},
  };
  Prepare("8");
  // Typing a channel number marks that channel: its icon and description are replaced by the
  // field's own.
  for (const Case& c : cases) editor.EditField(c.field, c.typed);
  EXPECT_TRUE(op.Messages().empty());
  const FixtureType& record = editor.Record();
  for (const Case& c : cases) {
    // Channel numbers are 1-based, so typing 2 marks index 1 of the arrays.
    const std::size_t index = std::stoul(c.typed) - 1;
    EXPECT_EQ(record.channelIcons[index], c.icon) << c.description;
    EXPECT_EQ(record.channelDescriptions[index], c.description);
  }
  EXPECT_EQ(record.redChannel, 2);
  EXPECT_EQ(record.yFineChannel, 8);
  // No field pointed at channel 1, so it keeps its start description.
  EXPECT_EQ(record.channelDescriptions[0], "CH1");
}

TEST_F(FixtureEditorTest, TheChannelAFieldPointedToBeforeKeepsItsMark) {
  Prepare("8");
  editor.EditField(EditorField::Red, "2");
  // Moving the red field from channel 2 to 3 marks channel 3 but leaves channel 2's mark in place.
  editor.EditField(EditorField::Red, "3");
  EXPECT_EQ(editor.Record().channelDescriptions[1], "红色");
  EXPECT_EQ(editor.Record().channelIcons[1], ChannelIcon::Red);
  EXPECT_EQ(editor.Record().channelDescriptions[2], "红色");
  EXPECT_EQ(editor.Record().redChannel, 3);
}

TEST_F(FixtureEditorTest, MarkingGivesTheListRowTheNewIconOnly) {
  Prepare("4");
  editor.ShowChannelPage();
  // Marking changes only the icon of an existing row; the row text is taken from the record only
  // when the page is rebuilt.
  editor.EditField(EditorField::X, "2");
  ASSERT_EQ(editor.Rows().size(), 4u);
  EXPECT_EQ(editor.Rows()[1], (DescriptionRow{ChannelIcon::XAxis, "CH2"}));
  // The next rebuild shows the new description too.
  editor.ShowChannelPage();
  EXPECT_EQ(editor.Rows()[1], (DescriptionRow{ChannelIcon::XAxis, "X轴"}));
}

TEST_F(FixtureEditorTest, KindAndRgbDecideWhichFieldsAreEnabled) {
  const std::pair<FixtureKind, bool> kinds[] = {{FixtureKind::MovingHead, true},
                                                {FixtureKind::EffectLight, false},
                                                {FixtureKind::SmokeMachine, false},
                                                {FixtureKind::DimmerPack, false}};
  // For each kind tested, only MovingHead enables the four X and Y fields, the RGB box alone
  // decides the three colour fields, and the text fields and count stay enabled.
  for (auto [kind, xy] : kinds) {
    for (bool rgb : {false, true}) {
      editor.ChooseKind(kind);
      editor.SetRgb(rgb);
      EXPECT_EQ(editor.CheckedKind(), kind);
      EXPECT_EQ(editor.Record().kind, kind);
      EXPECT_EQ(editor.Record().rgbEnabled, rgb ? 1 : 0);
      for (EditorField f : {EditorField::X, EditorField::Y, EditorField::XFine, EditorField::YFine}) {
        EXPECT_EQ(editor.FieldEnabled(f), xy);
      }
      for (EditorField f : {EditorField::Red, EditorField::Green, EditorField::Blue}) {
        EXPECT_EQ(editor.FieldEnabled(f), rgb);
      }
      for (EditorField f :
           {EditorField::Manufacturer, EditorField::Name, EditorField::IconName, EditorField::ChannelCount}) {
        EXPECT_TRUE(editor.FieldEnabled(f));
      }
    }
  }
}

TEST_F(FixtureEditorTest, TextFieldsGoStraightIntoTheRecord) {
  // Text fields are stored as typed, with no number parsing or range check.
  editor.EditField(EditorField::Name, "光束灯 230");
  editor.EditField(EditorField::Manufacturer, "ACME");
  editor.EditField(EditorField::IconName, "beam");
  EXPECT_EQ(editor.Record().name, "光束灯 230");
  EXPECT_EQ(editor.Record().manufacturer, "ACME");
  EXPECT_EQ(editor.Record().iconName, "beam");
  EXPECT_EQ(editor.FieldText(EditorField::Name), "光束灯 230");
}

// An EffectLight of 6 channels with RGB on, so X and Y are disabled while the file still holds
// numbers for them; XFine and YFine keep the start value 1.
FixtureType SampleFixture() {
  FixtureType fixture = StartFixtureRecord();
  fixture.kind = FixtureKind::EffectLight;
  fixture.channelCount = 6;
  fixture.rgbEnabled = 1;
  fixture.redChannel = 2;
  fixture.greenChannel = 3;
  fixture.blueChannel = 4;
  fixture.xChannel = 5;
  fixture.yChannel = 6;
  fixture.channelIcons[0] = ChannelIcon::Dimmer;
  fixture.channelIcons[4] = ChannelIcon::Prism;  // field X points here, but opening marks nothing
  fixture.channelDescriptions[0] = "总调光";
  fixture.channelDescriptions[4] = "棱镜";
  fixture.manufacturer = "光明灯光";
  fixture.name = "LED帕灯";
  fixture.iconName = "par";
  return fixture;
}

TEST_F(FixtureEditorTest, OpenFillsTheFieldsWithoutMarkingChannels) {
  const FixtureType fixture = SampleFixture();
  const std::filesystem::path path = OpenFile(fixture);
  // Opening asks for exactly one file, through a dialog with the library filter that starts in the
  // library folder.
  ASSERT_EQ(op.FileRequests().size(), 1u);
  const FileDialogRequest request = op.FileRequests()[0];
  EXPECT_EQ(request.filter, "灯库文件(*.trt)|*.trt||");
  EXPECT_EQ(request.startFolder, Library());

  EXPECT_TRUE(op.Messages().empty());
  // The record equals the file's exactly, so opening marked nothing even though X points at
  // channel 5.
  EXPECT_EQ(editor.Record(), fixture);
  EXPECT_EQ(editor.CurrentPath(), path);
  const std::pair<EditorField, const char*> shown[] = {{EditorField::Manufacturer, "光明灯光"},
                                                       {EditorField::Name, "LED帕灯"},
                                                       {EditorField::IconName, "par"},
                                                       {EditorField::ChannelCount, "6"},
                                                       {EditorField::X, "5"},
                                                       {EditorField::Y, "6"},
                                                       {EditorField::XFine, "1"},
                                                       {EditorField::YFine, "1"},
                                                       {EditorField::Red, "2"},
                                                       {EditorField::Green, "3"},
                                                       {EditorField::Blue, "4"}};
  for (auto [field, text] : shown) EXPECT_EQ(editor.FieldText(field), text);
  EXPECT_EQ(editor.CheckedKind(), FixtureKind::EffectLight);
  EXPECT_TRUE(editor.RgbChecked());
  EXPECT_FALSE(editor.FieldEnabled(EditorField::X));
  EXPECT_TRUE(editor.FieldEnabled(EditorField::Red));
}

TEST_F(FixtureEditorTest, OpenWithoutRgbLeavesTheRgbFieldsAlone) {
  Prepare("8");
  // Green is set to 7 while RGB is on; the file has RGB off, so opening leaves the text at 7 while
  // the record takes 2 from the file and the field becomes disabled.
  editor.EditField(EditorField::Green, "7");
  FixtureType fixture = SampleFixture();
  fixture.rgbEnabled = 0;
  fixture.greenChannel = 2;
  OpenFile(fixture);
  EXPECT_FALSE(editor.RgbChecked());
  EXPECT_EQ(editor.FieldText(EditorField::Green), "7");
  EXPECT_EQ(editor.Record().greenChannel, 2);
  EXPECT_FALSE(editor.FieldEnabled(EditorField::Green));
}

TEST_F(FixtureEditorTest, OpenKeepsOddValuesAndTheRadiosForAnUnknownKind) {
  editor.ChooseKind(FixtureKind::SmokeMachine);
  FixtureType fixture = SampleFixture();
  // 7 and 30 lie outside the named enum values; the record keeps both, while the kind radios stay
  // on the previous choice and X and Y stay disabled.
  fixture.kind = static_cast<FixtureKind>(7);
  fixture.channelIcons[2] = static_cast<ChannelIcon>(30);
  OpenFile(fixture);
  EXPECT_EQ(editor.Record().kind, static_cast<FixtureKind>(7));
  EXPECT_EQ(editor.Record().channelIcons[2], static_cast<ChannelIcon>(30));
  EXPECT_EQ(editor.CheckedKind(), FixtureKind::SmokeMachine);
  EXPECT_FALSE(editor.FieldEnabled(EditorField::X));
  EXPECT_FALSE(editor.FieldEnabled(EditorField::YFine));
}

TEST_F(FixtureEditorTest, OpeningAFileWhoseChannelNumbersExceedItsCountCorrectsThemWithAMessage) {
  FixtureType fixture = SampleFixture();
  fixture.kind = FixtureKind::MovingHead;
  fixture.channelCount = 4;  // x 5 and y 6 lie beyond it
  fixture.channelDescriptions[0] = "keep";
  // Fields are checked as they are filled, so X and Y each bring one above-count message and are
  // reset to 1.
  OpenFile(fixture);
  EXPECT_EQ(op.Messages(), (std::vector<std::string>{kAboveCount, kAboveCount}));
  EXPECT_EQ(editor.Record().xChannel, 1);
  EXPECT_EQ(editor.Record().yChannel, 1);
  // Loading marks nothing, not even the channel the corrected fields now point to.
  EXPECT_EQ(editor.Record().channelDescriptions[0], "keep");
}

TEST_F(FixtureEditorTest, AFileThatCannotBeReadChangesNothing) {
  Prepare("3");
  editor.EditField(EditorField::Name, "mine");
  // Save As first gives the document a path and content, so the failed opens can be shown to
  // change neither.
  op.QueueSaveFile(Library() / "mine.trt");
  editor.SaveLibraryAs();
  const FixtureType before = editor.Record();

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  std::vector<std::uint8_t> otherVersion = EncodeFixtureLibrary(SampleFixture());
  otherVersion[24] = '2';  // "V1.0" -> "V2.0" (after the 18 bytes of the magic and a 4-byte prefix)
  std::vector<std::uint8_t> otherMagic = EncodeFixtureLibrary(SampleFixture());
  otherMagic[4] = 'l';  // "LIB-TRT" -> "lIB-TRT"
  // A changed version and a changed magic give different messages, and both leave the record, path
  // and fields as they were.
  const Case cases[] = {
      {"version.trt", otherVersion, "文件版本不对，或文件已损坏！"},
      {"magic.trt", otherMagic, "文件格式错误，或文件已损坏！"},
  };
  for (const Case& c : cases) {
    testing::WriteBytes(Library() / c.name, c.bytes);
    op.Clear();
    op.QueueOpenFile(Library() / c.name);
    editor.OpenLibrary();
    ASSERT_EQ(op.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(op.LastMessage().caption, kInfo);
    EXPECT_EQ(editor.Record(), before);
    EXPECT_EQ(editor.CurrentPath(), Library() / "mine.trt");
    EXPECT_EQ(editor.FieldText(EditorField::Name), "mine");
  }
  op.Clear();
  // For a missing file the message is the full path followed by a fixed text.
  op.QueueOpenFile(Library() / "gone.trt");
  editor.OpenLibrary();
  EXPECT_EQ(op.Messages(),
            std::vector<std::string>{(Library() / "gone.trt").string() + "文件在磁盘上不存在"});

  // Save still writes the document's own file, never the one that failed to open.
  op.Clear();
  // The remembered path is still mine.trt, so Save writes there with no dialog and version.trt
  // keeps its bytes.
  editor.SaveLibrary();
  EXPECT_TRUE(op.Events().empty());
  EXPECT_EQ(testing::ReadBytes(Library() / "version.trt"), otherVersion);
}

TEST_F(FixtureEditorTest, CancelledDialogsChangeNothing) {
  Prepare("3");
  const FixtureType before = editor.Record();
  // The three null replies answer the open dialog, then the save dialogs of Save (no path yet) and
  // Save As; each cancel leaves the record, path and library folder untouched.
  op.QueueOpenFile(std::nullopt);
  op.QueueSaveFile(std::nullopt);
  op.QueueSaveFile(std::nullopt);
  editor.OpenLibrary();
  editor.SaveLibrary();
  editor.SaveLibraryAs();
  EXPECT_EQ(editor.Record(), before);
  EXPECT_TRUE(editor.CurrentPath().empty());
  EXPECT_TRUE(op.Messages().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Library()));
}

TEST_F(FixtureEditorTest, NewAsksAndOnNoKeepsEverything) {
  OpenFile(SampleFixture());
  const FixtureType before = editor.Record();
  // Answering no keeps both the record and the remembered path.
  op.QueueAsk(false);
  editor.NewLibrary();
  ASSERT_EQ(op.Questions(), std::vector<std::string>{"放弃当前编辑的灯库，创建新灯库吗 ？"});
  EXPECT_EQ(editor.Record(), before);
  EXPECT_FALSE(editor.CurrentPath().empty());
}

TEST_F(FixtureEditorTest, NewResetsTheDocumentAndLeavesACountOfOne) {
  OpenFile(SampleFixture());
  op.QueueAsk(true);
  // After yes the record is the start record except for a count of 1, the value a zero count is
  // corrected to.
  editor.NewLibrary();
  EXPECT_TRUE(op.Messages().empty());
  FixtureType expected = StartFixtureRecord();
  expected.channelCount = 1;
  EXPECT_EQ(editor.Record(), expected);
  EXPECT_TRUE(editor.CurrentPath().empty());
  EXPECT_EQ(editor.CheckedKind(), FixtureKind::MovingHead);
  EXPECT_FALSE(editor.RgbChecked());
  for (EditorField f : {EditorField::Manufacturer, EditorField::Name, EditorField::IconName}) {
    EXPECT_EQ(editor.FieldText(f), "");
  }
  for (EditorField f :
       {EditorField::ChannelCount, EditorField::X, EditorField::Y, EditorField::XFine, EditorField::YFine}) {
    EXPECT_EQ(editor.FieldText(f), "1");
  }
  // The RGB fields keep what the file put there, disabled.
  EXPECT_EQ(editor.FieldText(EditorField::Red), "2");
  EXPECT_FALSE(editor.FieldEnabled(EditorField::Red));
  // X is enabled again because the start kind is MovingHead.
  EXPECT_TRUE(editor.FieldEnabled(EditorField::X));
}

TEST_F(FixtureEditorTest, SaveThroughTheDialogAddsTheExtensionAndForgetsThePath) {
  Prepare("2");
  editor.EditField(EditorField::Name, "Spot 250");
  const std::pair<const char*, const char*> cases[] = {{"a", "a.trt"},
                                                       {"b.TRT", "b.TRT.trt"},
                                                       {"c.trt", "c.trt"},
                                                       {"d.txt", "d.txt.trt"},
                                                       {"e.trt.bak", "e.trt.bak.trt"}};
  // Save without a remembered path asks through the dialog and appends .trt unless the name
  // already ends in lowercase .trt, so b.TRT becomes b.TRT.trt; it remembers no path, so each pass
  // asks again.
  for (auto [typed, written] : cases) {
    op.Clear();
    op.QueueSaveFile(Library() / typed);
    editor.SaveLibrary();
    EXPECT_TRUE(op.Messages().empty()) << typed;
    EXPECT_EQ(Saved(Library() / written), editor.Record()) << typed;
    EXPECT_TRUE(editor.CurrentPath().empty()) << "Save remembered " << typed;
    ASSERT_EQ(op.FileRequests().size(), 1u);
    const FileDialogRequest request = op.FileRequests()[0];
    EXPECT_EQ(request.title, "保存灯库");
    EXPECT_EQ(request.filter, "保存灯库(*.trt)|*.trt||");
    EXPECT_EQ(request.startFolder, Library());
    // The proposed file name is taken from the Name field.
    EXPECT_EQ(request.proposedName, "Spot 250");
    EXPECT_TRUE(request.askBeforeOverwrite);
  }
  EXPECT_FALSE(std::filesystem::exists(Library() / "b.TRT"));
}

TEST_F(FixtureEditorTest, SaveAsRemembersThePathAndSaveThenWritesThereWithoutADialog) {
  Prepare("2");
  op.QueueSaveFile(Library() / "wash");
  editor.SaveLibraryAs();
  // The extension is appended to wash and the resulting path remembered.
  EXPECT_EQ(editor.CurrentPath(), Library() / "wash.trt");

  editor.EditField(EditorField::ChannelCount, "5");
  op.Clear();
  editor.SaveLibrary();
  // With a remembered path Save writes straight there, with no dialog, message or question.
  EXPECT_TRUE(op.Events().empty());
  EXPECT_EQ(Saved(Library() / "wash.trt").channelCount, 5);

  // Once the file is gone Save asks again.
  std::filesystem::remove(Library() / "wash.trt");
  // The dialog is cancelled; only the number of requests matters here.
  op.QueueSaveFile(std::nullopt);
  editor.SaveLibrary();
  EXPECT_EQ(op.FileRequests().size(), 1u);
}

TEST_F(FixtureEditorTest, OpeningAFileWithCountZeroLeavesACountOfOne) {
  // The count field's check corrects the file's 0 while the fields are filled.
  FixtureType fixture = SampleFixture();
  fixture.channelCount = 0;
  fixture.kind = FixtureKind::DimmerPack;
  fixture.rgbEnabled = 0;
  OpenFile(fixture);
  EXPECT_EQ(editor.Record().channelCount, 1);
  EXPECT_EQ(editor.FieldText(EditorField::ChannelCount), "1");
}

TEST_F(FixtureEditorTest, AnAddedExtensionNeverReplacesAFileWithoutAsking) {
  Prepare("2");
  const std::vector<std::uint8_t> old = EncodeFixtureLibrary(SampleFixture());
  testing::WriteBytes(Library() / "x.trt", old);

  // Typing x yields x.trt, which already exists, so the editor asks before replacing it; on no it
  // writes nothing and remembers no path.
  op.QueueSaveFile(Library() / "x");
  op.QueueAsk(false);
  editor.SaveLibraryAs();
  ASSERT_EQ(op.Questions(), std::vector<std::string>{"x.trt 已存在。\n要替换它吗？"});
  EXPECT_EQ(testing::ReadBytes(Library() / "x.trt"), old);
  EXPECT_TRUE(editor.CurrentPath().empty());

  op.Clear();
  op.QueueSaveFile(Library() / "x");
  op.QueueAsk(true);
  editor.SaveLibraryAs();
  EXPECT_EQ(Saved(Library() / "x.trt"), editor.Record());
  EXPECT_EQ(editor.CurrentPath(), Library() / "x.trt");

  // A name that already ends in ".trt" was confirmed by the dialog itself.
  op.Clear();
  op.QueueSaveFile(Library() / "x.trt");
  editor.SaveLibraryAs();
  EXPECT_TRUE(op.Questions().empty());
}

TEST_F(FixtureEditorTest, AFailedWriteIsReportedAndNotRemembered) {
  Prepare("2");
  // The parent folder does not exist, so the write fails; the message must start with the fixed
  // prefix, which rfind at position 0 checks.
  op.QueueSaveFile(dir.path() / "no-such-folder" / "lamp");
  editor.SaveLibraryAs();
  ASSERT_EQ(op.Messages().size(), 1u);
  EXPECT_EQ(op.LastMessage().text.rfind("无法保存文件：", 0), 0u) << op.LastMessage().text;
  EXPECT_EQ(op.LastMessage().caption, kInfo);
  // A failed write leaves no remembered path.
  EXPECT_TRUE(editor.CurrentPath().empty());
}

TEST_F(FixtureEditorTest, ChannelPageShowsTheFilesDescriptionsEvenWithTheSameCount) {
  Prepare("6");
  editor.ShowChannelPage();
  ASSERT_EQ(editor.Rows().size(), 6u);
  EXPECT_EQ(editor.Rows()[0].text, "CH1");

  // The page is rebuilt from the opened record even though the count stays 6, so rows show the
  // file's icons and descriptions while channel 6 keeps Fader and CH6.
  OpenFile(SampleFixture());  // also 6 channels
  editor.ShowChannelPage();
  ASSERT_EQ(editor.Rows().size(), 6u);
  EXPECT_EQ(editor.Rows()[0], (DescriptionRow{ChannelIcon::Dimmer, "总调光"}));
  EXPECT_EQ(editor.Rows()[4], (DescriptionRow{ChannelIcon::Prism, "棱镜"}));
  EXPECT_EQ(editor.Rows()[5], (DescriptionRow{ChannelIcon::Fader, "CH6"}));
  EXPECT_TRUE(op.Messages().empty());

  // Lowering the count shortens the rebuilt list to two rows.
  editor.EditField(EditorField::ChannelCount, "2");
  editor.ShowChannelPage();
  EXPECT_EQ(editor.Rows().size(), 2u);
}

TEST_F(FixtureEditorTest, IconChooserNeedsASelectedRow) {
  Prepare("3");
  editor.ShowChannelPage();
  const FixtureType before = editor.Record();
  // No selection, or a row past the third, is ignored.
  editor.ChooseIcon(ChannelIcon::Strobe, std::nullopt);
  editor.ChooseIcon(ChannelIcon::Strobe, 7);  // no such row
  EXPECT_EQ(editor.Record(), before);
  EXPECT_EQ(editor.Rows()[0].icon, ChannelIcon::Fader);

  // Without the check box only the icon changes; with it the description takes the icon's name.
  editor.ChooseIcon(ChannelIcon::Strobe, 1);
  EXPECT_EQ(editor.Rows()[1], (DescriptionRow{ChannelIcon::Strobe, "CH2"}));
  EXPECT_EQ(editor.Record().channelIcons[1], ChannelIcon::Strobe);
  EXPECT_EQ(editor.Record().channelDescriptions[1], "CH2");
  editor.SetDescribeWithIcon(true);
  editor.ChooseIcon(ChannelIcon::ColourMixing, 2);
  EXPECT_EQ(editor.Rows()[2], (DescriptionRow{ChannelIcon::ColourMixing, "混色"}));
  EXPECT_EQ(editor.Record().channelDescriptions[2], "混色");
}

TEST_F(FixtureEditorTest, IconChooserDoesNothingBeforeACountExists) {
  editor.ShowChannelPage();
  // With a count of 0 the page has no rows, so row 0 does not exist and nothing changes.
  editor.ChooseIcon(ChannelIcon::Red, 0);
  EXPECT_EQ(editor.Record(), StartFixtureRecord());
}

TEST_F(FixtureEditorTest, EditedDescriptionsReachTheRecordAndTheFile) {
  Prepare("2");
  editor.ShowChannelPage();
  editor.EditDescription(1, "电机速度");
  // Row 5 does not exist with 2 channels, so the record's sixth description stays CH6.
  editor.EditDescription(5, "no row");
  EXPECT_EQ(editor.Rows()[1].text, "电机速度");
  EXPECT_EQ(editor.Record().channelDescriptions[1], "电机速度");
  EXPECT_EQ(editor.Record().channelDescriptions[5], "CH6");
  op.QueueSaveFile(Library() / "speed");
  // No path is remembered yet, so Save uses the queued dialog answer.
  editor.SaveLibrary();
  EXPECT_EQ(Saved(Library() / "speed.trt").channelDescriptions[1], "电机速度");
}

TEST(FieldNumbers, KeepTheLowEightBitsOfTheLeadingDigits) {
  struct Case {
    const char* text;
    int value;
    bool wrapped;
  };
  // 0300 wraps to 300 - 256 = 44; parsing stops at the first non-digit, so 12ab gives 12 and x12
  // gives 0; the 20-digit number keeps its low byte 255 and reports wrapping.
  const Case cases[] = {{"", 0, false},      {"7", 7, false},   {"255", 255, false},
                        {"256", 0, true},    {"257", 1, true},  {"0300", 44, true},
                        {"12ab", 12, false}, {"x12", 0, false}, {"99999999999999999999", 255, true}};
  for (const Case& c : cases) {
    // wrapped starts opposite to the expected value, so the check proves ParseFieldNumber writes
    // it in every case.
    bool wrapped = !c.wrapped;
    EXPECT_EQ(ParseFieldNumber(c.text, &wrapped), c.value) << c.text;
    EXPECT_EQ(wrapped, c.wrapped) << c.text;
  }
}

}  // namespace
}  // namespace tavir
