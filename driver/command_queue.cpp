#include "driver/command_queue.h"

#include <algorithm>

namespace tavir::vxusbdmx {

std::optional<CommandQueue::Ticket> CommandQueue::Push(const QueuedCommand& command, bool awaited,
                                                       std::chrono::milliseconds roomWait) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, roomWait, [this] { return queued_.size() < kCapacity; })) return std::nullopt;
  const Ticket ticket = nextTicket_++;
  queued_.push_back({ticket, awaited, command});
  return ticket;
}

std::optional<CommandQueue::Taken> CommandQueue::TakeFront() {
  std::lock_guard lock(mutex_);
  if (queued_.empty()) return std::nullopt;
  inFlight_ = std::move(queued_.front());
  queued_.pop_front();
  return Taken{inFlight_->ticket, inFlight_->command};
}

void CommandQueue::Settle(Ticket ticket, bool sent) {
  {
    std::lock_guard lock(mutex_);
    if (!inFlight_ || inFlight_->ticket != ticket) return;
    if (inFlight_->awaited) fates_[ticket] = sent;
    inFlight_.reset();
  }
  changed_.notify_all();
}

bool CommandQueue::AwaitSent(Ticket ticket, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  const auto settled = [&] { return fates_.contains(ticket); };
  if (!changed_.wait_for(lock, wait, settled)) {
    const auto queued =
        std::find_if(queued_.begin(), queued_.end(), [&](const Entry& e) { return e.ticket == ticket; });
    if (queued != queued_.end()) {
      queued_.erase(queued);
      changed_.notify_all();  // room for a caller waiting to push
      return false;
    }
    // Being written right now: the write itself is bounded, so its end is near.
    changed_.wait(lock, settled);
  }
  const bool sent = fates_[ticket];
  fates_.erase(ticket);
  return sent;
}

bool CommandQueue::AwaitDrained(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, wait, [this] { return queued_.empty() && !inFlight_; });
}

bool CommandQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return queued_.empty();
}

void CommandQueue::DropAll() {
  {
    std::lock_guard lock(mutex_);
    for (const Entry& e : queued_) {
      if (e.awaited) fates_[e.ticket] = false;
    }
    queued_.clear();
    if (inFlight_ && inFlight_->awaited) fates_[inFlight_->ticket] = false;
    inFlight_.reset();
  }
  changed_.notify_all();
}

}  // namespace tavir::vxusbdmx
