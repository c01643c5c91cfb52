#pragma once

// The hard commands on their way to the box, in the order they were given. The output thread takes
// them one by one; a caller that needs to know whether the box took its command waits for it.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "common/wire_protocol.h"

namespace tavir::vxusbdmx {

// One command report to be: its command byte and the payload it carries from report byte 4 on.
struct QueuedCommand {
  std::uint8_t command = 0;
  std::array<std::uint8_t, wire::kMaxPayload> payload{};
  std::size_t payloadSize = 0;

  std::span<const std::uint8_t> Payload() const { return std::span(payload).first(payloadSize); }
};

class CommandQueue {
 public:
  // Commands go out within milliseconds; more than a handful waiting means a caller floods the link.
  static constexpr std::size_t kCapacity = 16;
  using Ticket = std::uint64_t;

  // Queues `command` behind the others, waiting up to `roomWait` for room; nothing when the queue
  // stayed full. With `awaited` the caller will ask for the command's fate with AwaitSent.
  std::optional<Ticket> Push(const QueuedCommand& command, bool awaited, std::chrono::milliseconds roomWait);

  // For the output thread: the oldest command, which it then sends or drops and settles.
  struct Taken {
    Ticket ticket = 0;
    QueuedCommand command;
  };
  std::optional<Taken> TakeFront();
  void Settle(Ticket ticket, bool sent);

  // Waits for an awaited command to be sent or dropped. One still waiting in the queue after `wait`
  // is withdrawn, so the answer is final: true only when the box was handed the report.
  bool AwaitSent(Ticket ticket, std::chrono::milliseconds wait);
  // Waits up to `wait` until every queued command has been settled; false when some remain.
  bool AwaitDrained(std::chrono::milliseconds wait);

  bool Empty() const;
  // Drops every queued command (the link closes); their waiters learn that they were not sent.
  void DropAll();

 private:
  struct Entry {
    Ticket ticket = 0;
    bool awaited = false;
    QueuedCommand command;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> queued_;
  std::optional<Entry> inFlight_;
  // Fates of settled awaited commands until their waiters take them: true = sent.
  std::map<Ticket, bool> fates_;
  Ticket nextTicket_ = 1;
};

}  // namespace tavir::vxusbdmx
