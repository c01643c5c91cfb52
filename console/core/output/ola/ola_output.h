#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "console/core/output/ola/ola_link.h"
#include "console/core/output/ola/ola_settings.h"
#include "console/core/output/ola/ola_step_thread.h"
#include "console/core/output/universe_output.h"

namespace tavir {

inline constexpr char kOlaConnectedText[] = "OLA已连接";

// Console universes 1 and 2 to OLA universes through olad. The pump's frames are only kept; the
// output's own thread connects (which blocks), sends the newest frame at its own pace, and when
// olad is absent or goes away says so and tries again every two seconds, so neither the window
// nor playback ever waits for olad.
class OlaOutput final : public UniverseOutput {
 public:
  static constexpr std::uint32_t kRetryMs = 2000;
  static constexpr std::uint32_t kSendIntervalMs = 25;
  static constexpr std::uint32_t kIdleMs = 100;
  // A frame is sent again after this many passes without a new one, so a restarted olad or a
  // newly patched universe gets the levels.
  static constexpr int kResendPasses = 40;

  OlaOutput(OlaSettings& settings, OlaLinkFactory makeLink);
  ~OlaOutput() override;
  OlaOutput(const OlaOutput&) = delete;
  OlaOutput& operator=(const OlaOutput&) = delete;

  std::string Name() const override { return "OLA"; }
  bool Accepting() const override { return settings_.enabled.load(); }
  void Offer(const OutputFrame& frame) override;
  std::string StatusText() const override;

  void Start();
  // Ends the thread; safe to call twice.
  void Stop();
  // One step of the thread: connects, sends or idles; returns how long to wait before the next.
  std::uint32_t Pass();
  bool connected() const { return connected_.load(); }

 private:
  void Drop();

  OlaSettings& settings_;
  OlaLinkFactory makeLink_;
  std::unique_ptr<OlaLink> link_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> tried_{false};

  std::mutex frameMutex_;
  std::array<UniverseBuffer, kSceneUniverses> frame_{};
  bool haveFrame_ = false;
  bool freshFrame_ = false;
  int passesSinceSend_ = 0;

  OlaStepThread thread_;
};

}  // namespace tavir
