// Recorded programs through tavir-file's JSON and checks, and the tool's dump, check and repair
// commands run as a user runs them.

#include "tools/recording_file_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/drd/drd_reader.h"
#include "tests/common/drd/recording_process.h"
#include "tests/console/core/recording/recording_files.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

// Runs the tool; its exit code, its standard output in `out`.
int RunTool(const std::string& arguments, std::string* out = nullptr) {
  TempDir scratch;
  const auto output = scratch / "out.txt";
  const std::string command =
      std::string(TAVIR_FILE_TOOL) + " " + arguments + " > " + output.string() + " 2>&1";
  const int status = std::system(command.c_str());
  if (out) *out = testing::ReadText(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(RecordingFileJson, HeaderAndOneFrame) {
  TempDir dir;
  const auto path = dir / "show.drd";
  testing::WriteRecording(path, 250, 2, true);
  auto header = RecordingToJson(path, std::nullopt);
  ASSERT_TRUE(header.ok()) << header.error().message;
  EXPECT_EQ(header.value(), (nlohmann::json{{"kind", "recording"},
                                            {"magic", "TAVIR-REC 12"},
                                            {"format", "new"},
                                            {"universes", 2},
                                            {"framePeriodMs", 25},
                                            {"frames", 250},
                                            {"blockEntries", 2},
                                            {"fileSize", std::filesystem::file_size(path)}}));
  auto frame = RecordingToJson(path, 230);
  ASSERT_TRUE(frame.ok());
  EXPECT_EQ(frame.value()["frame"], 230);
  EXPECT_EQ(frame.value()["levels"][0][0], 231 & 0xFF);
  EXPECT_EQ(frame.value()["levels"][1][511], 230);
  EXPECT_FALSE(RecordingToJson(path, 250).ok());
}

TEST(RecordingFileJson, CheckTellsSoundDamagedAndCutFiles) {
  TempDir dir;
  const auto sound = dir / "sound.drd";
  testing::WriteRecording(sound, 450, 2, true);
  EXPECT_TRUE(CheckRecording(sound).errors.empty());

  // Frame 300's first record, found through the frame table, made a coded record of length 1,
  // which no writer produces.
  const auto damaged = dir / "damaged.drd";
  {
    auto bytes = testing::ReadBytes(sound);
    const std::size_t entry = kDrdFrameTableOffset + 4 * 300;
    const std::size_t frame300 = bytes.at(entry) | (bytes.at(entry + 1) << 8) | (bytes.at(entry + 2) << 16);
    ASSERT_NE(bytes.at(frame300 + 1) & 0x80, 0) << "a record with levels starts there";
    bytes.at(frame300) = 0x01;
    bytes.at(frame300 + 1) = 0xA0;
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const FileReport broken = CheckRecording(damaged);
  ASSERT_EQ(broken.errors.size(), 1u);
  EXPECT_NE(broken.errors[0].find("frame "), std::string::npos) << broken.errors[0];

  const auto cut = dir / "cut.drd";
  testing::WriteCutRecording(cut);
  const FileReport cutReport = CheckRecording(cut);
  ASSERT_EQ(cutReport.errors.size(), 1u);
  EXPECT_NE(cutReport.errors[0].find("400 frames"), std::string::npos) << cutReport.errors[0];
  EXPECT_NE(cutReport.errors[0].find("tavir-file repair"), std::string::npos);
}

TEST(RecordingFileTool, DumpCheckAndRepairFromTheCommandLine) {
  TempDir dir;
  const auto cut = dir / "cut.drd";
  testing::WriteCutRecording(cut);
  std::string out;
  EXPECT_EQ(RunTool("check " + cut.string(), &out), 1);
  EXPECT_NE(out.find("error: a recording cut short"), std::string::npos) << out;
  EXPECT_EQ(RunTool("dump " + cut.string()), 1);
  EXPECT_EQ(RunTool("repair " + cut.string(), &out), 0);
  EXPECT_NE(out.find("repaired, 400 frames kept"), std::string::npos) << out;
  EXPECT_EQ(RunTool("check " + cut.string(), &out), 0) << out;
  EXPECT_EQ(RunTool("repair " + cut.string(), &out), 0);
  EXPECT_NE(out.find("nothing to repair"), std::string::npos) << out;
  EXPECT_EQ(RunTool("dump " + cut.string() + " --frame 399", &out), 0);
  const auto json = nlohmann::json::parse(out);
  EXPECT_EQ(json["frames"], 400);
  EXPECT_EQ(json["levels"].size(), 16u);
  EXPECT_EQ(json["levels"][1][0], 399 & 0xFF);
  EXPECT_EQ(RunTool("dump " + cut.string() + " --frame x"), 2);
  EXPECT_EQ(RunTool("repair " + (dir / "missing.drd").string()), 1);
}

// A recording another program is still writing looks cut short; the tool leaves it to its writer.
TEST(RecordingFileTool, RepairRefusesARecordingStillBeingWritten) {
  TempDir dir;
  const auto path = dir / "live.drd";
  testing::RecordingProcess writer(path, 450);
  ASSERT_TRUE(writer.ready());
  const auto size = std::filesystem::file_size(path);
  std::string out;
  EXPECT_EQ(RunTool("repair " + path.string(), &out), 1);
  EXPECT_NE(out.find("this recording is still being written"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_EQ(RunTool("check " + path.string(), &out), 1);
  EXPECT_NE(out.find("this recording is still being written"), std::string::npos) << out;

  writer.Kill();
  EXPECT_EQ(RunTool("repair " + path.string(), &out), 0);
  EXPECT_NE(out.find("repaired, 400 frames kept"), std::string::npos) << out;
}

}  // namespace
}  // namespace tavir
