#include "compat/dualink/record_config.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <system_error>

#include "common/profile_file.h"

namespace tavir::compat {
namespace {

constexpr const char* kSection = "CONFIG";
constexpr const char* kSampleFrqKey = "SampleFrq";
constexpr const char* kRecordTimeKey = "RecordTime";
constexpr const char* kReportOnKey = "ReportOn";
constexpr std::array<int, 7> kFrameRates = {1, 2, 10, 20, 25, 40, 50};

constexpr const char* kEnglishRemark =
    "1,SampleFrq:1,2,10,20,25,40,50(Hz); 2,RecordTime:Timer Stop(second) ,=0 manual stop; "
    "3,ReportOn:control Report on/off; Restart soft OK!";
constexpr const char* kChineseRemark =
    "1,SampleFrq:采样频率应设为1,2,10,20,25,40,50(Hz)，默认设为40Hz！2，定时录制：RecordTime：定时录制时长秒"
    "（0:手动控制停止录制）;3,ReportOn：控制提示开关。重启软件生效！";

void CreateDefaultFile(ProfileFile& profile) {
  const RecordConfig defaults;
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } entries[] = {
      {kSection, kSampleFrqKey, std::to_string(defaults.sampleFrq)},
      {kSection, kRecordTimeKey, std::to_string(defaults.recordTime)},
      {kSection, kReportOnKey, defaults.reportOn ? "1" : "0"},
      {"Remark", "English", kEnglishRemark},
      {"说明", "Chinese", kChineseRemark},
  };
  for (const auto& entry : entries) {
    if (!profile.WriteString(entry.section, entry.key, entry.value)) {
      std::fprintf(stderr, "Dualink: cannot write %s\n", profile.Path().string().c_str());
      return;
    }
  }
}

}  // namespace

RecordConfig LoadRecordConfig(const std::filesystem::path& file) {
  ProfileFile profile(file);
  RecordConfig config;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    CreateDefaultFile(profile);
    return config;
  }
  const int rate = profile.ReadInt(kSection, kSampleFrqKey, RecordConfig::kDefaultSampleFrq);
  config.sampleFrq = std::find(kFrameRates.begin(), kFrameRates.end(), rate) != kFrameRates.end()
                         ? rate
                         : RecordConfig::kDefaultSampleFrq;
  config.recordTime = std::max(0, profile.ReadInt(kSection, kRecordTimeKey, 0));
  config.reportOn = profile.ReadInt(kSection, kReportOnKey, 1) == 1;
  return config;
}

}  // namespace tavir::compat
