#include "driver/link_state.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/ansi_codec.h"
#include "common/maker_identity.h"
#include "common/thread_priority.h"

namespace tavir::vxusbdmx {
namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kStreamNothing = 0;
constexpr int kFramesPerBreather = 12;
constexpr std::size_t kMaxIdentityText = 255;
constexpr std::size_t kMinIdentityText = 6;
constexpr int kMinVersion = 2;

// Waits on the previous write before the next (ms).
constexpr int kSliceWriteWait = 40;
constexpr int kCommandWriteWait = 100;
constexpr int kReadWait = 100;
// Box-side settle times after mode and scene commands.
constexpr int kModeSettleMs = 600;
// Back-off after a failed write or read, so a vanished device never makes a thread spin.
constexpr int kErrorBackoffMs = 5;
// Safety net on waits that normally end through a wake-up.
constexpr int kLongWaitMs = 1000;

constexpr std::uint8_t kClockTag[3] = {'R', 'T', 'C'};

// Commands the output thread sends while in command mode.
bool IsCommandModeCommand(std::uint8_t command) {
  switch (command) {
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x6B:
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0xA5:
    case 0xA6:
    case 0xAA:
    case 0xAB:
    case 0xAC:
    case 0xAF:
    case 0xB0:
    case 0xBF:
      return true;
    default:
      return false;
  }
}

// Real-time first, then the best nice value the process may take; silently keeps what it has when
// nothing is allowed.
std::string ToAnsiField(const std::string& utf8) {
  std::string ansi = Utf8ToAnsi(utf8);
  if (ansi.size() > kMaxIdentityText) return {};
  return ansi;
}

bool IsMakerManufacturer(const std::string& ansi) {
  return std::any_of(kBoxManufacturers.begin(), kBoxManufacturers.end(),
                     [&](std::string_view known) { return ansi == known; });
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(milliseconds(ms));
}

}  // namespace

void ShowMessage(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

LinkState& Link() {
  static LinkState state;
  return state;
}

LinkState::LinkState() = default;

LinkState::~LinkState() {
  Close();
}

void LinkState::Wake() {
  { std::lock_guard lock(wakeMutex_); }
  wakeCv_.notify_all();
}

void LinkState::Pause(int ms) {
  std::unique_lock lock(wakeMutex_);
  wakeCv_.wait_for(lock, milliseconds(ms), [this] { return stop_.load() != 0; });
}

template <typename Predicate>
void LinkState::WaitUntil(Predicate predicate, int ms) {
  std::unique_lock lock(wakeMutex_);
  wakeCv_.wait_for(lock, milliseconds(ms), [&] { return stop_.load() != 0 || predicate(); });
}

std::shared_ptr<Device> LinkState::CurrentDevice() {
  std::lock_guard lock(deviceMutex_);
  return device_;
}

// ---- lifecycle ----------------------------------------------------------------------------------

int LinkState::Open() {
  std::lock_guard life(lifecycleMutex_);
  idleCount_.store(0);
  if (!running_) {
    const char* simDir = std::getenv(kSimDirVariable);
    {
      std::lock_guard lock(discoveryMutex_);
      backend_ = simDir != nullptr && *simDir != '\0' ? CreateSimBackend(simDir) : CreateHidrawBackend();
    }
    stop_.store(0);
    pendingCommand_.store(wire::cmd::kOutputMode);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::unique_ptr<PlugMonitor> monitor;
    {
      std::lock_guard lock(discoveryMutex_);
      monitor = backend_->CreateMonitor();
    }
    if (!monitor || stopFd_ < 0) ShowMessage("RegisterDevice失败!", "输出信息");
    try {
      outputThread_ = std::thread([this] { OutputLoop(); });
      inputThread_ = std::thread([this] { InputLoop(); });
      if (monitor && stopFd_ >= 0) {
        watchThread_ = std::thread([this, m = std::move(monitor)]() mutable { WatchLoop(std::move(m)); });
      }
    } catch (const std::system_error&) {
      StopThreads();
      return 0;
    }
    running_ = true;
  }
  return Discover() ? 1 : 0;
}

void LinkState::Close() {
  std::lock_guard life(lifecycleMutex_);
  if (!running_) return;
  StopThreads();
  running_ = false;
}

void LinkState::StopThreads() {
  stop_.store(1);
  if (stopFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(stopFd_, &one, sizeof one);
  }
  Wake();
  for (auto* t : {&outputThread_, &inputThread_, &watchThread_}) {
    if (t->joinable()) t->join();
  }
  {
    std::lock_guard lock(deviceMutex_);
    device_.reset();
  }
  connected_.store(0);
  if (stopFd_ >= 0) ::close(stopFd_);
  stopFd_ = -1;
  {
    std::lock_guard lock(discoveryMutex_);
    backend_.reset();
  }
  stop_.store(0);
}

void LinkState::ResetForTesting() {
  Close();
  {
    std::lock_guard lock(universeMutex_);
    output_.fill(0);
  }
  {
    std::lock_guard lock(inputMutex_);
    input_.fill(0);
  }
  {
    std::lock_guard lock(reportMutex_);
    mainReport_.fill(0);
    secondReport_.fill(0);
  }
  {
    std::lock_guard lock(identityMutex_);
    identity_ = Identity{};
  }
  universe1Enabled_.store(0);
  pendingCommand_.store(0);
  outMode_.store(1);
  commandMode_.store(0);
  sceneFade_.store(10);
  sceneHold_.store(10);
  sceneMode_.store(2);
  messageCounter_.store(0);
  idleCount_.store(0);
  pauseAfterNextWrite_.store(false);
  reply69Present_.store(0);
  clockReplyPresent_.store(0);
  replyA6Present_.store(0);
  inputComplete_.store(0);
  frameMask_ = 0;
  cursors_ = {};
  frameCounter_ = 0;
}

// ---- discovery ----------------------------------------------------------------------------------

bool LinkState::Discover() {
  std::lock_guard lock(discoveryMutex_);
  connected_.store(0);
  if (!backend_) return false;
  try {
    auto list = backend_->Enumerate();
    if (!list) return false;
    for (const auto& info : *list) {
      {
        std::lock_guard id(identityMutex_);
        identity_.devicePath = info.path;
      }
      if (info.vendorId != wire::kVendorId || info.productId != wire::kProductId) continue;
      const std::string manufacturer = ToAnsiField(info.manufacturer);
      {
        std::lock_guard id(identityMutex_);
        identity_.product = ToAnsiField(info.product);
        identity_.serial = ToAnsiField(info.serial);
        identity_.version = info.release;
        identity_.manufacturer = manufacturer;
      }
      // The first box with our ids decides: a foreign one ends the walk.
      if (!IsMakerManufacturer(manufacturer)) break;

      {
        std::lock_guard dev(deviceMutex_);
        device_.reset();
      }
      std::shared_ptr<Device> opened = backend_->Open(info.path);
      if (!opened) break;
      {
        std::lock_guard dev(deviceMutex_);
        device_ = std::move(opened);
      }
      {
        std::lock_guard id(identityMutex_);
        if (identity_.rememberedPath.empty()) identity_.rememberedPath = info.path;
      }
      {
        std::lock_guard report(reportMutex_);
        mainReport_[0] = 0;
      }
      connected_.store(1);
      Wake();
      break;
    }
    return true;
  } catch (const std::bad_alloc&) {
    ShowMessage("内存不足! ", "输出信息");
    return false;
  }
}

void LinkState::WatchLoop(std::unique_ptr<PlugMonitor> monitor) {
  pollfd fds[2] = {{stopFd_, POLLIN, 0}, {monitor->Fd(), POLLIN, 0}};
  while (stop_.load() == 0) {
    const int rc = ::poll(fds, 2, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    for (const auto& event : monitor->TakeEvents()) {
      messageCounter_.fetch_add(1);
      std::string remembered;
      {
        std::lock_guard id(identityMutex_);
        remembered = identity_.rememberedPath;
      }
      if (event.kind == PlugEvent::Kind::kArrival) {
        if (remembered.empty() || SamePathIgnoringCase(event.path, remembered)) Discover();
      } else if (SamePathIgnoringCase(event.path, remembered)) {
        connected_.store(0);
        Wake();
      }
    }
  }
}

// ---- output -------------------------------------------------------------------------------------

bool LinkState::WriteReport(Device* device, const wire::Report& report, int timeoutMs) {
  return device->Write(report, timeoutMs);
}

void LinkState::BuildCommandHeader(std::uint8_t command) {
  std::lock_guard lock(reportMutex_);
  wire::WriteHeader(mainReport_, command, frameMask_);
}

bool LinkState::WriteMainReport(Device* device, int timeoutMs) {
  wire::Report copy;
  {
    std::lock_guard lock(reportMutex_);
    copy = mainReport_;
  }
  return WriteReport(device, copy, timeoutMs);
}

void LinkState::OutputLoop() {
  RaiseThreadPriority();
  while (stop_.load() == 0) {
    // Odd steps: the mask never repeats on consecutive passes.
    frameMask_ = static_cast<std::uint16_t>(frameMask_ + 0x0123u + ((messageCounter_.load() & 0x7Fu) << 1));

    if (connected_.load() == 0) {
      // Commands and cursors wait for the box instead of going out to nothing.
      WaitUntil([this] { return connected_.load() != 0; }, kLongWaitMs);
      continue;
    }
    const auto device = CurrentDevice();
    if (!device) {
      Pause(kErrorBackoffMs);
      continue;
    }

    if (commandMode_.load() != 0) {
      Pause(5);
      std::uint8_t command = pendingCommand_.load();
      if (command == kStreamNothing) {
        Pause(1);
        continue;
      }
      if (IsCommandModeCommand(command)) {
        BuildCommandHeader(command);
        if (!WriteMainReport(device.get(), kCommandWriteWait)) Pause(kErrorBackoffMs);
      }
      // Sent or not, the command is done with; one queued meanwhile stays.
      pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0);
      continue;
    }

    std::uint8_t command = pendingCommand_.load();
    switch (command) {
      case wire::cmd::kDmxUniverse0: {
        if (universe1Enabled_.load() != 0) {
          wire::Report second;
          {
            std::lock_guard universes(universeMutex_);
            std::lock_guard report(reportMutex_);
            wire::BuildDmxSlice(secondReport_, wire::cmd::kDmxUniverse1,
                                std::span(output_).subspan(kUniverse, kUniverse), kUniverse, frameMask_,
                                cursors_[1]);
            second = secondReport_;
          }
          if (!WriteReport(device.get(), second, kSliceWriteWait)) Pause(kErrorBackoffMs);
        }
        std::lock_guard universes(universeMutex_);
        std::lock_guard report(reportMutex_);
        wire::BuildDmxSlice(mainReport_, wire::cmd::kDmxUniverse0, std::span(output_).first(kUniverse),
                            kUniverse, frameMask_, cursors_[0]);
        break;
      }
      case wire::cmd::kOutputMode:
        if (!pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0)) continue;
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(kModeSettleMs);
        break;  // and once more below
      case wire::cmd::kInputMode:
        if (!pendingCommand_.compare_exchange_strong(command, kStreamNothing)) continue;
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(kModeSettleMs);
        break;
      case wire::cmd::kWirelessUpdate:
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(30);
        pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0);
        break;  // and once more below
      case wire::cmd::kSaveScene: {
        if (!pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0)) continue;
        const std::uint16_t fade = sceneFade_.load();
        const std::uint16_t hold = sceneHold_.load();
        const std::uint8_t payload[] = {'S',
                                        'A',
                                        'V',
                                        'E',
                                        'D',
                                        'M',
                                        'X',
                                        static_cast<std::uint8_t>(fade & 0xFF),
                                        static_cast<std::uint8_t>(fade >> 8),
                                        static_cast<std::uint8_t>(hold & 0xFF),
                                        static_cast<std::uint8_t>(hold >> 8),
                                        sceneMode_.load()};
        {
          std::lock_guard report(reportMutex_);
          wire::WriteHeader(mainReport_, command, frameMask_);
          wire::WritePayload(mainReport_, payload);
        }
        // Out once, then the box gets its pause before streaming resumes.
        WriteMainReport(device.get(), kCommandWriteWait);
        if (pauseAfterNextWrite_.exchange(false)) Pause(1);
        Pause(kModeSettleMs);
        continue;
      }
      case wire::cmd::kD2:
        BuildCommandHeader(command);
        Pause(20);
        break;
      default:
        Pause(20);
        break;
    }

    if (stop_.load() != 0 || connected_.load() == 0) continue;
    if (pendingCommand_.load() == kStreamNothing) continue;
    if (!WriteMainReport(device.get(), kSliceWriteWait)) {
      Pause(kErrorBackoffMs);
      continue;
    }
    if (pauseAfterNextWrite_.exchange(false)) Pause(1);
    if (++frameCounter_ >= kFramesPerBreather) {
      frameCounter_ = 0;
      Pause(1);
    } else {
      std::uint16_t idle = idleCount_.load();
      if (idle < kIdleLimit) {
        idleCount_.compare_exchange_strong(idle, static_cast<std::uint16_t>(idle + 1));
      } else {
        Pause(2);
      }
    }
  }
}

// ---- input --------------------------------------------------------------------------------------

void LinkState::InputLoop() {
  wire::Report report{};
  while (stop_.load() == 0) {
    if (connected_.load() == 0) {
      WaitUntil([this] { return connected_.load() != 0; }, kLongWaitMs);
      continue;
    }
    if (outMode_.load() == 1 && commandMode_.load() == 0) {
      WaitUntil([this] { return outMode_.load() != 1 || commandMode_.load() != 0 || connected_.load() == 0; },
                kLongWaitMs);
      continue;
    }
    const auto device = CurrentDevice();
    if (!device) {
      Pause(30);
      continue;
    }
    const int n = device->Read(report, kReadWait);
    if (stop_.load() != 0) break;
    if (connected_.load() == 0 || n == 0) continue;
    if (n != static_cast<int>(wire::kReportSize)) {
      Pause(kErrorBackoffMs);
      continue;
    }
    HandleInputReport(report);
  }
}

void LinkState::HandleInputReport(std::span<const std::uint8_t> report) {
  const auto parsed = wire::ParseBoxReport(report);
  using Kind = wire::BoxReport::Kind;
  auto storeReply = [this](std::span<const std::uint8_t> data) {
    std::lock_guard lock(inputMutex_);
    std::copy(data.begin(), data.end(), input_.begin());
  };
  switch (parsed.kind) {
    case Kind::kDmx: {
      std::lock_guard lock(inputMutex_);
      std::copy(parsed.data.begin(), parsed.data.end(),
                input_.begin() + static_cast<std::ptrdiff_t>(parsed.universe * kUniverse + parsed.offset));
      break;
    }
    case Kind::kInputComplete:
      inputComplete_.store(kUniverse);
      break;
    case Kind::kWireless:
      storeReply(parsed.data);
      reply69Present_.store(1);
      break;
    case Kind::kClock:
      storeReply(parsed.data);
      clockReplyPresent_.store(1);
      break;
    case Kind::kClockWithoutTag:
      clockReplyPresent_.store(0);
      break;
    case Kind::kA6:
      storeReply(parsed.data);
      replyA6Present_.store(1);
      break;
    case Kind::kIgnored:
      break;
  }
}

// ---- universes ----------------------------------------------------------------------------------

void LinkState::SetChData(int channel, int level) {
  if (channel < 1 || channel > static_cast<int>(kUniverseCount * kUniverse)) return;
  const auto value = static_cast<std::uint8_t>(level & 0xFF);
  const auto index = static_cast<std::size_t>(channel - 1);
  {
    std::lock_guard lock(universeMutex_);
    output_[index] = value;
    if (universe1Enabled_.load() != 0 && index < kUniverse) output_[kUniverse + index] = value;
  }
  ResetIdle();
}

int LinkState::SetDmxBlock(const std::uint8_t* data, int start, int end) {
  const long long sum = static_cast<long long>(start) + end;
  if (sum > static_cast<long long>(kUniverse) || start < 0) return static_cast<int>(sum);
  if (data == nullptr) return static_cast<int>(sum);
  {
    std::lock_guard lock(universeMutex_);
    for (int i = start; i < end; ++i) {
      output_[static_cast<std::size_t>(i)] = data[i];
      if (universe1Enabled_.load() != 0) output_[kUniverse + static_cast<std::size_t>(i)] = data[i];
    }
  }
  ResetIdle();
  return 0;
}

int LinkState::SetDmxUx(std::uint8_t universe, const std::uint8_t* data) {
  if (universe >= kUniverseCount || (universe == 1 && universe1Enabled_.load() == 0) || data == nullptr) {
    return universe;
  }
  {
    std::lock_guard lock(universeMutex_);
    std::copy_n(data, kUniverse, output_.begin() + universe * kUniverse);
  }
  ResetIdle();
  return 0;
}

void LinkState::GetDmxBlock(std::uint8_t* dst, int start, int end) {
  if (dst == nullptr || static_cast<long long>(start) + end > static_cast<long long>(kUniverse) ||
      start < 0 || start >= end) {
    return;
  }
  std::lock_guard lock(universeMutex_);
  std::copy(output_.begin() + start, output_.begin() + end, dst + start);
}

void LinkState::GetDmxUx(std::uint8_t universe, std::uint8_t* dst) {
  if (universe >= kUniverseCount || dst == nullptr) return;
  std::lock_guard lock(universeMutex_);
  std::copy_n(output_.begin() + universe * kUniverse, kUniverse, dst);
}

void LinkState::SetDmxAll(std::uint8_t level) {
  {
    std::lock_guard lock(universeMutex_);
    std::fill_n(output_.begin(), kUniverse, level);
    if (universe1Enabled_.load() != 0) std::fill_n(output_.begin() + kUniverse, kUniverse, level);
  }
  ResetIdle();
}

int LinkState::SetDmxUxAll(std::uint8_t universe, std::uint8_t level) {
  if (universe >= kUniverseCount) return universe;
  {
    std::lock_guard lock(universeMutex_);
    std::fill_n(output_.begin() + universe * kUniverse, kUniverse, level);
  }
  ResetIdle();
  return 0;
}

// ---- hard commands ------------------------------------------------------------------------------

void LinkState::SendWithPayload(std::uint8_t command, std::span<const std::uint8_t> payload) {
  {
    std::lock_guard lock(reportMutex_);
    wire::WritePayload(mainReport_, payload);
  }
  Send(command);
}

void LinkState::CopyReply(std::uint8_t* buffer, std::size_t count) {
  std::lock_guard lock(inputMutex_);
  std::copy_n(input_.begin(), count, buffer);
}

int LinkState::StringCommand(std::uint8_t* buffer, const std::string& text) {
  buffer[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), buffer + 1);
  const int length = static_cast<int>(text.size());
  return length < static_cast<int>(kMinIdentityText) ? -1 : length;
}

int LinkState::HardCommand(std::uint8_t* buffer, int param, int code) {
  constexpr int kNothing = 2;
  if (code == 1111) {
    if (buffer != nullptr) std::copy(kMakerIdentityDigits.begin(), kMakerIdentityDigits.end(), buffer);
    return kNothing;
  }
  if (connected_.load() == 0) return kNothing;

  auto complementPayload = [param](std::uint8_t command, LinkState* self) {
    const auto value = static_cast<std::uint8_t>(param & 0xFF);
    const std::uint8_t payload[] = {value, static_cast<std::uint8_t>(~value)};
    self->SendWithPayload(command, payload);
  };
  auto clockPayload = [buffer](std::size_t count, std::uint8_t command, LinkState* self) {
    std::uint8_t payload[3 + 7] = {kClockTag[0], kClockTag[1], kClockTag[2]};
    std::copy_n(buffer, count, payload + 3);
    self->SendWithPayload(command, std::span(payload, 3 + count));
  };
  // Codes that read or fill the caller's buffer do nothing without one.
  switch (code) {
    case 6:
    case 23:
    case 30:
    case 31:
    case 40:
    case 41:
    case 106:
    case 110:
    case 112:
    case 201:
    case 203:
    case 204:
    case 301:
    case 303:
      if (buffer == nullptr) return kNothing;
      break;
    default:
      break;
  }

  switch (code) {
    case 4:
      outMode_.store(1);
      Send(wire::cmd::kOutputMode);
      ResetIdle();
      Sleep(300);
      return 1;
    case 5:
      outMode_.store(0);
      Send(wire::cmd::kInputMode);
      Sleep(300);
      return 1;
    case 6:
      if (buffer[0] >= 3) return kNothing;
      sceneMode_.store(buffer[0]);
      sceneFade_.store(static_cast<std::uint16_t>(buffer[1] * 256 + buffer[2]));
      sceneHold_.store(static_cast<std::uint16_t>(buffer[3] * 256 + buffer[4]));
      pauseAfterNextWrite_.store(true);
      Send(wire::cmd::kSaveScene);
      ResetIdle();
      Sleep(500);
      return 1;
    case 7:
      Send(wire::cmd::kD2);
      return kNothing;
    case 8:
      Send(wire::cmd::kDmxUniverse0);
      ResetIdle();
      return kNothing;
    case 21:
      ResetIdle();
      return outMode_.load() == 1 ? 1 : 0;
    case 23:
    case 40: {
      std::lock_guard lock(inputMutex_);
      std::copy_n(input_.begin(), kUniverse, buffer);
      return static_cast<int>(kUniverse);
    }
    case 41: {
      std::lock_guard lock(inputMutex_);
      std::copy_n(input_.begin() + kUniverse, kUniverse, buffer);
      return static_cast<int>(kUniverse);
    }
    case 24:
      return inputComplete_.exchange(0) == kUniverse ? static_cast<int>(kUniverse) : 0;
    case 30:
    case 31: {
      std::string text;
      {
        std::lock_guard id(identityMutex_);
        text = code == 30 ? identity_.product : identity_.serial;
      }
      return StringCommand(buffer, text);
    }
    case 32: {
      std::lock_guard id(identityMutex_);
      return identity_.version < kMinVersion ? -1 : identity_.version;
    }
    case 50:
      Send(wire::cmd::kWatchdogWin8);
      return kNothing;
    case 51:
      Send(wire::cmd::kWatchdogOn);
      return kNothing;
    case 60:
      if (param == 1) universe1Enabled_.store(1);  // universe 0 is always on; universe 1 stays on
      return kNothing;
    case 100:
      commandMode_.store(1);
      Wake();
      Sleep(30);
      return kNothing;
    case 101:
      commandMode_.store(0);
      Wake();
      Sleep(30);
      return kNothing;
    case 102:
    case 103:
    case 104:
    case 105:
      Send(static_cast<std::uint8_t>(wire::cmd::kWirelessOn + (code - 102)));
      return kNothing;
    case 106:
      SendWithPayload(wire::cmd::kWirelessWriteAll, std::span<const std::uint8_t>(buffer, 13));
      return kNothing;
    case 107:
      complementPayload(wire::cmd::kWirelessChannel, this);
      return kNothing;
    case 108:
      complementPayload(wire::cmd::kWirelessRate, this);
      return kNothing;
    case 109:
      complementPayload(wire::cmd::kWirelessPower, this);
      return kNothing;
    case 110: {
      std::uint8_t payload[6];
      std::copy_n(buffer, 5, payload);
      payload[5] = wire::Sum8(std::span<const std::uint8_t>(buffer, 5));
      SendWithPayload(wire::cmd::kWirelessPassword, payload);
      return kNothing;
    }
    case 111:
      reply69Present_.store(0);
      Send(wire::cmd::kWirelessQuery);
      return kNothing;
    case 112: {
      if (reply69Present_.load() == 0) return 0;
      std::array<std::uint8_t, wire::kWirelessReplySize> reply;
      {
        std::lock_guard lock(inputMutex_);
        std::copy_n(input_.begin(), reply.size(), reply.begin());
      }
      if (!wire::WirelessReplySumOk(reply)) return 0;
      std::copy(reply.begin(), reply.end(), buffer);
      return 1;
    }
    case 113:
      Send(wire::cmd::kWirelessHopping);
      return kNothing;
    case 114:
      Send(wire::cmd::kWirelessManual);
      return kNothing;
    case 120:
      complementPayload(wire::cmd::kWirelessDeviceId, this);
      return kNothing;
    case 121:
      Send(wire::cmd::kWirelessUpdate);
      return kNothing;
    case 168:
      Send(wire::cmd::kWirelessFactory);
      return kNothing;
    case 201:
      clockPayload(7, wire::cmd::kClockSet, this);
      return kNothing;
    case 202:
      clockReplyPresent_.store(0);
      Send(wire::cmd::kClockQuery);
      return kNothing;
    case 203:
      if (clockReplyPresent_.load() == 0) return 0;
      CopyReply(buffer, wire::kClockReplySize);
      return 1;
    case 204:
      clockPayload(3, wire::cmd::kClockCorrection, this);
      return kNothing;
    case 205: {
      const std::uint8_t payload[] = {0x55};
      SendWithPayload(wire::cmd::kClockReset, payload);
      return kNothing;
    }
    case 301:
      SendWithPayload(wire::cmd::kA5, std::span<const std::uint8_t>(buffer, 25));
      return kNothing;
    case 302:
      replyA6Present_.store(0);
      Send(wire::cmd::kA6);
      return kNothing;
    case 303:
      if (replyA6Present_.load() == 0) return 0;
      CopyReply(buffer, wire::kA6ReplySize);
      return 1;
    default:
      return kNothing;
  }
}

}  // namespace tavir::vxusbdmx
