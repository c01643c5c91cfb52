#pragma once

#include <cstdint>
#include <filesystem>

namespace tavir::compat {

inline constexpr const char* kRecordConfigFileName = "RecordConfig.ini";

// The recorder's settings, section "CONFIG" of RecordConfig.ini.
struct RecordConfig {
  static constexpr int kDefaultSampleFrq = 40;

  int sampleFrq = kDefaultSampleFrq;  // frames per second
  int recordTime = 0;                 // seconds until the recording stops by itself; 0 = by hand
  bool reportOn = true;               // a message box on every F11/F12 action

  std::uint16_t FramePeriodMs() const { return static_cast<std::uint16_t>(1000 / sampleFrq); }
};

// Reads the settings file, or creates it with the defaults and its two remark sections when it does
// not exist. A frame rate other than 1, 2, 10, 20, 25, 40 or 50 becomes 40; a negative RecordTime
// means "by hand", like 0.
RecordConfig LoadRecordConfig(const std::filesystem::path& file);

}  // namespace tavir::compat
