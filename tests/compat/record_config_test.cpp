// RecordConfig.ini: created with its defaults and remarks when missing, read and checked otherwise.

#include "compat/dualink/record_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/profile_file.h"
#include "tests/support/temp_dir.h"

namespace tavir::compat {
namespace {

TEST(RecordConfig, AMissingFileIsCreatedWithDefaultsAndBothRemarks) {
  testing::TempDir dir;
  const auto file = dir / "RecordConfig.ini";
  const RecordConfig config = LoadRecordConfig(file);
  EXPECT_EQ(config.sampleFrq, 40);
  EXPECT_EQ(config.recordTime, 0);
  EXPECT_TRUE(config.reportOn);
  ProfileFile written(file);
  EXPECT_EQ(written.ReadString("CONFIG", "SampleFrq", ""), "40");
  EXPECT_EQ(written.ReadString("CONFIG", "RecordTime", ""), "0");
  EXPECT_EQ(written.ReadString("CONFIG", "ReportOn", ""), "1");
  EXPECT_EQ(written.ReadString("Remark", "English", ""),
            "1,SampleFrq:1,2,10,20,25,40,50(Hz); 2,RecordTime:Timer Stop(second) ,=0 manual stop; "
            "3,ReportOn:control Report on/off; Restart soft OK!");
  EXPECT_EQ(written.ReadString("说明", "Chinese", ""),
            "1,SampleFrq:采样频率应设为1,2,10,20,25,40,50(Hz)，默认设为40Hz！2，定时录制：RecordTime："
            "定时录制时长秒（0:手动控制停止录制）;3,ReportOn：控制提示开关。重启软件生效！");
}

struct ConfigCase {
  const char* sampleFrq;
  const char* recordTime;
  const char* reportOn;
  int expectedRate;
  int expectedPeriod;
  int expectedRecordTime;
  bool expectedReportOn;
};

class RecordConfigValues : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(RecordConfigValues, AreReadAndChecked) {
  const auto& c = GetParam();
  testing::TempDir dir;
  const auto file = dir / "RecordConfig.ini";
  {
    std::ofstream out(file);
    out << "[CONFIG]\nSampleFrq=" << c.sampleFrq << "\nRecordTime=" << c.recordTime << "\nReportOn=" << c.reportOn
        << "\n";
  }
  const RecordConfig config = LoadRecordConfig(file);
  EXPECT_EQ(config.sampleFrq, c.expectedRate);
  EXPECT_EQ(config.FramePeriodMs(), c.expectedPeriod);
  EXPECT_EQ(config.recordTime, c.expectedRecordTime);
  EXPECT_EQ(config.reportOn, c.expectedReportOn);
}

INSTANTIATE_TEST_SUITE_P(Values, RecordConfigValues,
                         ::testing::Values(ConfigCase{"30", "0", "1", 40, 25, 0, true},
                                           ConfigCase{"1", "60", "0", 1, 1000, 60, false},
                                           ConfigCase{"2", "5", "1", 2, 500, 5, true},
                                           ConfigCase{"25", "0", "2", 25, 40, 0, false},
                                           ConfigCase{"50", "3600", "1", 50, 20, 3600, true},
                                           ConfigCase{"abc", "-5", "1", 40, 25, 0, true},
                                           ConfigCase{"0", "x", "", 40, 25, 0, false}));

TEST(RecordConfig, MissingKeysInAnExistingFileTakeTheDefaults) {
  testing::TempDir dir;
  const auto file = dir / "RecordConfig.ini";
  { std::ofstream(file) << "[OTHER]\nSampleFrq=10\n"; }
  const RecordConfig config = LoadRecordConfig(file);
  EXPECT_EQ(config.sampleFrq, 40);
  EXPECT_TRUE(config.reportOn);
  EXPECT_EQ(testing::ReadText(file), "[OTHER]\nSampleFrq=10\n") << "an existing file is only read";
}

}  // namespace
}  // namespace tavir::compat
