#pragma once

// The library's one connection to an interface box: the output and input universes, the three
// threads (output, input, plug watcher), discovery and the hard commands.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/wire_protocol.h"
#include "driver/command_queue.h"
#include "driver/transport/plug_watcher.h"
#include "driver/transport/transport.h"

namespace tavir::vxusbdmx {

inline constexpr int kUniverseCount = 2;
inline constexpr std::size_t kUniverse = wire::kUniverseSize;
inline constexpr std::size_t kReplyAreaSize = 20;
inline constexpr std::uint16_t kIdleLimit = 30;

class LinkState {
 public:
  LinkState();
  ~LinkState();
  LinkState(const LinkState&) = delete;
  LinkState& operator=(const LinkState&) = delete;

  // The exported functions, one for one.
  int Open();
  void Close();
  void SetChData(int channel, int level);
  int SetDmxBlock(const std::uint8_t* data, int start, int end);
  int SetDmxUx(std::uint8_t universe, const std::uint8_t* data);
  void GetDmxBlock(std::uint8_t* dst, int start, int end);
  void GetDmxUx(std::uint8_t universe, std::uint8_t* dst);
  void SetDmxAll(std::uint8_t level);
  int SetDmxUxAll(std::uint8_t universe, std::uint8_t level);
  std::uint8_t GetUsbStatus() const { return connected_.load() != 0 ? 1 : 0; }
  int HardCommand(std::uint8_t* buffer, int param, int code);

  // Puts the state back to how a freshly loaded library has it (threads ended, nothing
  // remembered), so that one test process can play several independent runs.
  void ResetForTesting();

 private:
  struct Identity {
    std::string product;  // ANSI, at most 255 bytes
    std::string serial;
    std::uint16_t version = 0;
    std::string manufacturer;
    std::string devicePath;
    // The port (or path) of the first box opened in this process: only that one reconnects by itself.
    std::string rememberedPlace;
  };

  bool Discover();
  // Ends every thread and closes the device; the lifecycle lock is held.
  void StopThreads();
  std::shared_ptr<Device> CurrentDevice();
  // A device whose other end has gone counts as unplugged, unless discovery has replaced it since.
  void DisconnectIfCurrent(const Device* device);
  void Wake();
  // Sleeps up to `ms`, returning early when the stop flag is set.
  void Pause(int ms);
  template <typename Predicate>
  void WaitUntil(Predicate predicate, int ms);
  void ResetIdle() { idleCount_.store(0); }

  void OutputLoop();
  void InputLoop();
  PlugHandlers PlugNews();
  bool WriteReport(Device* device, const wire::Report& report, int timeoutMs);
  void BuildCommandHeader(std::uint8_t command);
  bool WriteMainReport(Device* device, int timeoutMs);
  void HandleInputReport(std::span<const std::uint8_t> report);
  // One pass of the output thread in command mode, and the normal-mode handling of a hard command.
  void CommandModePass(Device* device);
  // Returns the command the rest of the pass streams: 0 when the pass is done.
  std::uint8_t TakeNormalModeCommand(Device* device, const CommandQueue::Taken& taken);
  void WriteCommand(const QueuedCommand& command);
  // Queues a command for the output thread. A caller that needs the box to have it (`awaited`) waits
  // until it went out or was dropped, and learns which: true when the box took the report.
  bool Send(std::uint8_t command, std::span<const std::uint8_t> payload = {}, bool awaited = false);
  void CopyReply(std::uint8_t* buffer, std::size_t count);
  int StringCommand(std::uint8_t* buffer, const std::string& text);

  // Caller-written, output-thread-read universes, and box-written input universes.
  mutable std::mutex universeMutex_;
  std::array<std::uint8_t, kUniverseCount * kUniverse> output_{};
  mutable std::mutex inputMutex_;
  std::array<std::uint8_t, kUniverseCount * kUniverse> input_{};  // replies land in its first bytes

  std::atomic<std::uint8_t> universe1Enabled_{0};
  std::atomic<std::uint8_t> outMode_{1};
  std::atomic<std::uint32_t> commandMode_{0};
  std::atomic<std::uint32_t> messageCounter_{0};
  std::atomic<std::uint16_t> idleCount_{0};
  std::atomic<bool> pauseAfterNextWrite_{false};
  std::atomic<std::uint32_t> reply69Present_{0};
  std::atomic<std::uint32_t> clockReplyPresent_{0};
  std::atomic<std::uint32_t> replyA6Present_{0};
  std::atomic<std::uint32_t> inputComplete_{0};
  std::atomic<std::uint32_t> connected_{0};
  std::atomic<std::uint32_t> stop_{0};

  // Hard commands in the order they were given; they never replace each other.
  CommandQueue commands_;

  // Output thread only. What a normal-mode pass does when no hard command waits: 0xD0 stream the
  // universes, 0xD2 repeat that command, 0 send nothing (input mode).
  std::uint8_t pendingCommand_ = 0;
  std::uint16_t frameMask_ = 0;
  std::array<wire::SliceCursor, kUniverseCount> cursors_{};
  std::uint32_t frameCounter_ = 0;

  // The main report carries command payloads written by callers, hence its lock.
  std::mutex reportMutex_;
  wire::Report mainReport_{};
  wire::Report secondReport_{};

  mutable std::mutex identityMutex_;
  Identity identity_;

  std::mutex deviceMutex_;
  std::shared_ptr<Device> device_;

  std::mutex discoveryMutex_;
  std::unique_ptr<Backend> backend_;

  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;

  std::mutex lifecycleMutex_;
  bool running_ = false;
  std::thread outputThread_;
  std::thread inputThread_;
  PlugWatcher watcher_;
};

// The process-wide link behind the exported functions.
LinkState& Link();

// The library's own messages, written to standard error as "caption: text".
void ShowMessage(const char* text, const char* caption);

}  // namespace tavir::vxusbdmx
