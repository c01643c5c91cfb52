#pragma once

// The interface box itself, without any I/O: it takes the reports a host writes, keeps what they
// carry, and produces the reports the box sends back. The socket server (box_server.h) and tests
// drive it.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/wire_protocol.h"
#include "sim/input_pattern.h"

namespace tavir::sim {

using Report = std::array<std::uint8_t, 65>;
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct BoxIdentity {
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::uint16_t version = 0;  // 0xMMmm
};

BoxIdentity DefaultIdentity();

// Deliberate faults, so that hosts can be tested against a misbehaving box.
struct BoxFaults {
  bool badWirelessSum = false;   // 0x69 replies carry a wrong sum byte
  bool clockWithoutTag = false;  // 0xAB replies lack "RTC"
};

// The radio parameters, initially as the box leaves the factory and as "back to factory settings"
// (0x6F) makes them: radio on, manual channel 51, device id 0, 1M, full power, pairing password
// 3857190463.
struct WirelessParams {
  std::uint8_t on = 1;
  std::uint8_t channelMode = 1;  // 1 manual channel, 0 frequency hopping
  std::uint8_t deviceId = 0;     // 0-16
  std::uint8_t channel = 50;     // 0-125 for channels 1-126
  std::uint8_t rate = 1;         // 0 = 250K, 1 = 1M, 2 = 2M
  std::uint8_t power = 3;        // 0-3
  std::array<std::uint8_t, 5> password{38, 57, 19, 4, 63};
  bool operator==(const WirelessParams&) const = default;
};

struct SavedScene {
  std::array<std::uint8_t, 2 * wire::kUniverseSize> levels{};
  std::uint16_t fade = 0;  // tenths of a second
  std::uint16_t hold = 0;
  std::uint8_t mode = 0;
};

// One report the box took, decoded.
struct ReceivedCommand {
  std::uint8_t command = 0;
  std::uint16_t frameMask = 0;
  std::vector<std::uint8_t> payload;  // bytes 4..64
};

struct BoxState {
  bool inputMode = false;
  std::array<std::uint8_t, 2 * wire::kUniverseSize> received{};  // what the host streamed
  std::array<std::uint64_t, 2> slices{};                         // DMX slices taken per universe
  std::array<std::uint64_t, 2> completedPasses{};  // slices that ended a universe (at channel 512)
  std::uint64_t reportsTaken = 0;
  std::uint64_t reportsRejected = 0;                    // wrong length or failed checks
  std::map<std::uint8_t, std::uint64_t> commandCounts;  // by command byte, DMX slices included
  std::vector<ReceivedCommand> commands;                // every non-DMX command in order (the last 4096)
  std::optional<SavedScene> scene;
  std::uint32_t restarts = 0;
  WirelessParams wireless;
  std::uint32_t wirelessUpdates = 0;
  std::uint16_t clockCorrection = 0;
  std::uint32_t clockResets = 0;
  std::uint32_t watchdogCommands = 0;
  std::uint8_t lastWatchdogCommand = 0;
  std::array<std::uint8_t, 25> a5Payload{};
  std::uint64_t inputFramesSent = 0;
};

// Civil date and time of the box's clock.
struct ClockTime {
  int year = 2000;  // full year
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
  unsigned weekday = 6;  // 0 = Sunday
};

class SimBox {
 public:
  explicit SimBox(BoxIdentity identity, InputPattern pattern = InputPattern{}, SteadyClock clock = {});

  const BoxIdentity& identity() const { return identity_; }
  void SetFaults(BoxFaults faults);

  // One report written by the host (65 bytes expected; anything else is rejected).
  void HandleHostReport(std::span<const std::uint8_t> report);

  // The next reply the box has queued, in order.
  std::optional<Report> TakeReply();

  // In input mode, the next report of the external console's stream: the universe-0 slices, the
  // universe-1 slices, then the end marker (`frameEnd` set). Nothing in output mode.
  std::optional<Report> NextInputReport(bool* frameEnd);

  // A copy of everything the box keeps (for tests and reports; it copies the command log).
  BoxState State() const;
  // Whether the box is in input mode, without copying the state.
  bool InInputMode() const;
  // The level the host last streamed for `index` (0..1023, universe 1 from 512); 0 past the end.
  std::uint8_t ReceivedLevel(std::size_t index) const;
  ClockTime Clock() const;

 private:
  void HandleDmx(int universe, const Report& r, std::uint16_t mask, std::uint8_t key);
  void HandleCommand(std::uint8_t command, std::uint16_t mask, std::span<const std::uint8_t> payload);
  void QueueReply(std::uint8_t type, std::span<const std::uint8_t> body);
  std::chrono::sys_seconds BoxNow() const;
  void SetBoxTime(std::chrono::sys_seconds time);

  const BoxIdentity identity_;
  InputPattern pattern_;
  SteadyClock clock_;

  mutable std::mutex mutex_;
  BoxState state_;
  BoxFaults faults_;
  std::deque<Report> replies_;
  // Box time = timeBase_ + (clock_() - steadyBase_).
  std::chrono::sys_seconds timeBase_{};
  std::chrono::steady_clock::time_point steadyBase_{};
  // Input stream position.
  std::size_t inputStep_ = 0;
  std::array<std::uint8_t, 2 * wire::kUniverseSize> inputFrame_{};
};

// The box's own encoding of a box-to-host report: type at byte 1, `body` from byte 4.
Report MakeBoxReport(std::uint8_t type, std::span<const std::uint8_t> body);

}  // namespace tavir::sim
