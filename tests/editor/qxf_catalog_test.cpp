// The editor's side of the QLC+ import without windows: the imported model as the document, the
// proposed file title, and the catalog the library browser lists and searches.

#include "editor/qxf_catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/fixture_library_file.h"
#include "editor/fixture_editor.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::ScriptedOperator;
using testing::TempDir;

std::string Definition(const std::string& manufacturer, const std::string& model) {
  return "<FixtureDefinition><Manufacturer>" + manufacturer + "</Manufacturer><Model>" + model +
         "</Model><Type>Color Changer</Type>"
         "<Channel Name=\"Red\" Preset=\"IntensityRed\"/><Channel Name=\"Green\" Preset=\"IntensityGreen\"/>"
         "<Mode Name=\"2ch\"><Channel>Red</Channel><Channel>Green</Channel></Mode></FixtureDefinition>";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(QxfEditorImport, ImportedModelIsTheDocumentAndSaveProposesItsSafeTitleUntilNew) {
  TempDir dir;
  ScriptedOperator op;
  FixtureEditor editor(dir.path(), op);
  Write(dir / "def.qxf", Definition("Acme", "Bar/2"));
  op.QueueOpenFile(dir / "def.qxf");
  const std::optional<QxfImport> definition = editor.ChooseQxfDefinition({});
  ASSERT_TRUE(definition);
  EXPECT_EQ(op.FileRequests().at(0).startFolder, editor.LibraryFolderPath());  // no QLC+ folder given
  editor.ImportModel(*definition, definition->modes.at(0));
  EXPECT_EQ(editor.Record(), *definition->modes[0].model);
  EXPECT_EQ(editor.FieldText(EditorField::Name), "Bar/2 (2ch)");
  EXPECT_TRUE(editor.CurrentPath().empty());
  // Red and green without blue: the colour icons stay, RGB stays off.
  EXPECT_FALSE(editor.RgbChecked());
  EXPECT_EQ(editor.Record().channelIcons[1], ChannelIcon::Green);

  op.QueueSaveFile(dir / "saved");
  editor.SaveLibrary();
  EXPECT_EQ(op.FileRequests().at(1).proposedName, "Acme - Bar_2 (2ch)");
  EXPECT_EQ(LoadFixtureLibrary(dir / "saved.trt").value(), editor.Record());

  op.QueueAsk(true);
  editor.NewLibrary();
  op.QueueSaveFile(std::nullopt);
  editor.SaveLibraryAs();
  EXPECT_EQ(op.FileRequests().at(2).proposedName, "");  // the new record's empty name again
  EXPECT_TRUE(op.Messages().empty());
}

TEST(QxfEditorImport, CatalogListsReadableDefinitionsSortedAndSearchMatchesEveryWord) {
  TempDir dir;
  Write(dir / "b" / "z.qxf", Definition("Zeta", "Wash"));
  Write(dir / "a" / "y.qxf", Definition("Acme", "Spot"));
  Write(dir / "a" / "broken.qxf", "<FixtureDefinition>");
  const std::vector<QxfCatalogEntry> catalog = ScanQxfCatalog(dir.path());
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].manufacturer, "Acme");
  EXPECT_EQ(catalog[1].model, "Wash");
  ASSERT_EQ(catalog[0].modes.size(), 1u);
  EXPECT_EQ(catalog[0].modes[0].channelCount, 2);
  EXPECT_TRUE(catalog[0].modes[0].importable);

  const struct {
    const char* search;
    bool matches;
  } cases[] = {{"", true}, {"acme", true}, {"ACME spot 2CH", true}, {"spot wash", false}, {"zeta", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(QxfModeMatches(catalog[0], catalog[0].modes[0], c.search), c.matches) << c.search;
  }
}

TEST(QxfEditorImport, NotesAndReasonsAreToldInTheEditorsLanguage) {
  EXPECT_EQ(QxfNoteText(QxfNote{QxfNoteKind::UnknownGroups, {3, 5}, "Lasers"}),
            "通道 3、5 属于未知的通道组（Lasers）：作为推杆");
  EXPECT_EQ(QxfSkipText(QxfSkipReason::TooManyChannels, 48), "共48个通道，灯库最多40个通道：不能导入");
}

}  // namespace
}  // namespace tavir
