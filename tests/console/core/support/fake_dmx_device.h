#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "console/core/output/dmx_device.h"
#include "console/core/show/universe_buffer.h"

namespace tavir::testing {

// A DmxDevice that records what the console hands it and answers hard commands from a script.
class FakeDmxDevice : public DmxDevice {
 public:
  struct Frame {
    std::uint64_t time;  // from the time source, 0 without one
    std::uint8_t universe;
    UniverseBuffer levels;
  };
  struct Command {
    int code;
    int param;
    // The first bytes of the caller's buffer as the command saw them (payloads, fetched replies).
    std::array<std::uint8_t, 16> buffer{};
  };

  // --- script
  std::function<std::uint64_t()> timeSource;
  void SetConnected(bool connected) { connected_ = connected; }
  // The product and serial strings and the version the box reports (commands 30, 31, 32).
  void SetIdentity(std::string product, std::string serial, int version) {
    std::lock_guard lock(mutex_);
    product_ = std::move(product);
    serial_ = std::move(serial);
    version_ = version;
  }
  // Received DMX: what commands 23 and 41 copy, and whether command 24 reports a complete universe.
  void SetReceived(int universe, const UniverseBuffer& levels) {
    std::lock_guard lock(mutex_);
    received_[universe] = levels;
  }
  void SetInputComplete(bool complete) {
    std::lock_guard lock(mutex_);
    inputComplete_ = complete;
  }
  // What a fetch command (clock 203, wireless 112) copies into the caller's buffer and returns;
  // an empty `bytes` copies nothing. Unscripted fetches return 0 (no reply).
  void SetReply(int code, std::vector<std::uint8_t> bytes, int result) {
    std::lock_guard lock(mutex_);
    replies_[code] = {std::move(bytes), result};
  }
  // Called after every hard command is recorded, without the device's lock (a command that arrives
  // while another part of the console is busy).
  std::function<void(int code)> onCommand;

  // --- what happened
  std::vector<Frame> Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::vector<Frame> FramesOf(std::uint8_t universe) const {
    std::vector<Frame> out;
    for (const Frame& f : Frames())
      if (f.universe == universe) out.push_back(f);
    return out;
  }
  std::vector<Command> Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  std::vector<int> CommandCodes() const {
    std::vector<int> codes;
    for (const Command& c : Commands()) codes.push_back(c.code);
    return codes;
  }
  void ClearRecords() {
    std::lock_guard lock(mutex_);
    frames_.clear();
    commands_.clear();
  }
  int opens = 0;
  int closes = 0;

  // --- DmxDevice
  int OpenDevice() override {
    ++opens;
    return 1;
  }
  void CloseDevice() override { ++closes; }
  int SetDmxUx(std::uint8_t universe, const std::uint8_t* data512) override {
    Frame frame{timeSource ? timeSource() : 0, universe, {}};
    std::memcpy(frame.levels.data(), data512, frame.levels.size());
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    return 0;
  }
  int SetDmxUxAll(std::uint8_t universe, std::uint8_t level) override {
    Frame frame{timeSource ? timeSource() : 0, universe, {}};
    frame.levels.fill(level);
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    return 0;
  }
  std::uint8_t GetUsbStatus() override { return connected_ ? 1 : 0; }
  int HardCommand(std::uint8_t* buffer, int param, int code) override {
    int result = 0;
    {
      std::lock_guard lock(mutex_);
      result = Answer(buffer, code);
      Command command{code, param, {}};
      std::memcpy(command.buffer.data(), buffer, command.buffer.size());
      commands_.push_back(command);
    }
    if (onCommand) onCommand(code);
    return result;
  }

 private:
  int Answer(std::uint8_t* buffer, int code) {
    if (!connected_) return 2;
    if (const auto reply = replies_.find(code); reply != replies_.end()) {
      std::copy(reply->second.bytes.begin(), reply->second.bytes.end(), buffer);
      return reply->second.result;
    }
    switch (code) {
      case hard_command::kProductString: return PutString(buffer, product_);
      case hard_command::kSerialString: return PutString(buffer, serial_);
      case hard_command::kVersion: return version_ < 2 ? -1 : version_;
      case hard_command::kReceivedUniverse0:
        std::memcpy(buffer, received_[0].data(), 512);
        return 512;
      case hard_command::kReceivedUniverse1:
        std::memcpy(buffer, received_[1].data(), 512);
        return 512;
      case hard_command::kInputComplete: {
        const bool complete = inputComplete_;
        inputComplete_ = false;
        return complete ? 512 : 0;
      }
      case hard_command::kOutputMode:
      case hard_command::kInputMode: return 1;
      case kClockFetch:
      case kWirelessFetch: return 0;
      default: return 2;
    }
  }

  struct Reply {
    std::vector<std::uint8_t> bytes;
    int result = 0;
  };
  // The fetch commands answer 0 unless a reply is scripted.
  static constexpr int kClockFetch = 203;
  static constexpr int kWirelessFetch = 112;
  // Length byte, then the characters without a terminator, as the driver writes them.
  static int PutString(std::uint8_t* buffer, const std::string& text) {
    const std::size_t n = text.size() > 255 ? 255 : text.size();
    buffer[0] = static_cast<std::uint8_t>(n);
    std::memcpy(buffer + 1, text.data(), n);
    return n < 6 ? -1 : static_cast<int>(n);
  }

  mutable std::mutex mutex_;
  bool connected_ = false;
  std::string product_;
  std::string serial_;
  int version_ = 0;
  std::array<UniverseBuffer, 2> received_{};
  bool inputComplete_ = false;
  std::vector<Frame> frames_;
  std::vector<Command> commands_;
  std::map<int, Reply> replies_;
};

}  // namespace tavir::testing
