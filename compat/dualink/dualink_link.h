#pragma once

// Dualink's link to a box: the two output universes, the channel count, discovery of the box and the
// output thread that streams universe 0 (and universe 1 while Sidecar reports data).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "common/wire_protocol.h"
#include "compat/dualink/notifier.h"
#include "compat/pairing.h"
#include "driver/transport/plug_watcher.h"
#include "driver/transport/transport.h"

namespace tavir::compat {

inline constexpr std::size_t kDualinkChannels = 2 * wire::kUniverseSize;

// What the recorder samples.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual bool Universe1Active() const = 0;
  virtual void Snapshot(std::span<std::uint8_t, kDualinkChannels> out) const = 0;
};

class DualinkLink final : public FrameSource {
 public:
  static constexpr int kMinChannelCount = 8;
  static constexpr int kMaxChannelCount = 512;
  static constexpr std::uint16_t kIdleAtStart = 255;

  explicit DualinkLink(Notifier& notifier);
  ~DualinkLink() override;
  DualinkLink(const DualinkLink&) = delete;
  DualinkLink& operator=(const DualinkLink&) = delete;

  // The exports, one for one (Start runs discovery and says whether the interface list was had).
  int SetChannelCount(int count);
  int SetData(int channel, int level);
  bool Start();
  void Stop();

  bool IsConnected() const { return connected_.load(); }
  int ChannelCount() const { return channelCount_.load(); }
  // Once set, every pass of the output thread asks it whether universe 1 carries data.
  void SetUniverse1Status(GetStatusFunction status) { universe1Status_.store(status); }

  // Where Sidecar writes universe 1 and resets the idle counter.
  std::uint8_t* Universe1() { return shared_->levels.data() + wire::kUniverseSize; }
  std::uint16_t* IdleCounter() { return &shared_->idleCount; }
  // Sidecar holds the two addresses above for the rest of the process, so they must outlive this
  // object when it is unloaded.
  void KeepSharedMemoryForever() { keepShared_ = true; }

  bool Universe1Active() const override { return universe1Active_.load(); }
  void Snapshot(std::span<std::uint8_t, kDualinkChannels> out) const override;

 private:
  // Levels and the idle counter, both reached by Sidecar through plain addresses.
  struct SharedOutput {
    alignas(64) std::array<std::uint8_t, kDualinkChannels> levels{};
    alignas(4) std::uint16_t idleCount = 0;
  };

  // Ends both threads and closes the box; the lifecycle lock is held.
  void EndThreads();
  bool Discover();
  bool IsAcceptedBox(const vxusbdmx::DeviceInfo& info, bool& endWalk) const;
  std::shared_ptr<vxusbdmx::Device> CurrentDevice();
  void Disconnect(const vxusbdmx::Device* onlyThis);
  void Pause(int ms);
  void OutputLoop();
  void SendStart(vxusbdmx::Device& device);
  void SendSlice(int universe, std::uint8_t command, int paceMs);
  void Pace(int ms);
  vxusbdmx::PlugHandlers PlugNews();

  Notifier& notifier_;
  SharedOutput* shared_;
  bool keepShared_ = false;
  std::atomic<int> channelCount_{kMaxChannelCount};
  std::atomic<bool> resetCursor0_{false};
  std::atomic<GetStatusFunction> universe1Status_{nullptr};
  std::atomic<bool> universe1Active_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint32_t> plugEvents_{0};

  // Output thread only.
  std::uint16_t frameMask_ = 0;
  std::array<wire::SliceCursor, 2> cursors_{};
  std::array<wire::Report, 2> reports_{};
  std::uint32_t writeCounter_ = 0;

  std::mutex deviceMutex_;
  std::shared_ptr<vxusbdmx::Device> device_;

  // Discovery runs on the host's thread (Start) and on the plug watcher; the backend and what is
  // remembered of the first box are its own.
  std::mutex discoveryMutex_;
  std::unique_ptr<vxusbdmx::Backend> backend_;
  std::string rememberedPlace_;
  std::string rememberedSerial_;

  std::mutex pauseMutex_;
  std::condition_variable pauseCv_;

  std::mutex lifecycleMutex_;
  bool running_ = false;
  std::thread outputThread_;
  vxusbdmx::PlugWatcher watcher_;
};

}  // namespace tavir::compat
