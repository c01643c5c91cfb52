#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "console/core/output/ola/ola_input_link.h"
#include "console/core/output/ola/ola_settings.h"
#include "console/core/output/ola/ola_step_thread.h"
#include "console/core/show/show_data.h"

namespace tavir {

inline constexpr char kOlaInputConnectedText[] = "OLA输入已连接";

// One OLA universe into one console universe. The input's own thread connects to olad (which
// blocks), registers for the universe and hands every step's newest frame to the sink; when olad
// is absent or goes away it says so and tries again every two seconds, so neither the window nor
// playback ever waits for olad.
class OlaInput {
 public:
  static constexpr std::uint32_t kRetryMs = 2000;
  // How long one step waits for frames: also how soon a switch or a stop is noticed.
  static constexpr std::uint32_t kReceiveWaitMs = 100;
  static constexpr std::uint32_t kIdleMs = 100;

  // Takes the levels for console universe `target` (0 or 1); called on the input's thread.
  using FrameSink = std::function<void(std::size_t target, std::span<const std::uint8_t> levels)>;

  OlaInput(OlaSettings& settings, OlaInputLinkFactory makeLink, FrameSink sink);
  ~OlaInput();
  OlaInput(const OlaInput&) = delete;
  OlaInput& operator=(const OlaInput&) = delete;

  // What the input does now; empty while it is off.
  std::string StatusText() const;

  void Start();
  // Ends the thread; safe to call twice.
  void Stop();
  // One step of the thread: connects, receives or idles; returns how long to wait before the next.
  std::uint32_t Pass();
  bool connected() const { return connected_.load(); }

 private:
  void Drop();

  OlaSettings& settings_;
  OlaInputLinkFactory makeLink_;
  FrameSink sink_;
  std::unique_ptr<OlaInputLink> link_;
  int linkedUniverse_ = kOlaNoUniverse;
  std::atomic<bool> connected_{false};
  std::atomic<bool> tried_{false};
  UniverseBuffer frame_{};
  std::size_t frameChannels_ = 0;

  OlaStepThread thread_;
};

}  // namespace tavir
