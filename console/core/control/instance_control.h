#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/operator_port.h"

namespace tavir {

// Several consoles may run from one working folder, one per interface box, numbered 1..4. Every
// running console holds a shared lock on "InstanceExist.lock" in the working folder; a console that
// finds the lock held asks whether to connect another box and takes the next number from
// "APPTime.ini" [APP] NUM. The lock is released when the console ends, however it ends.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock; true when no other console held it (this is the first one).
  bool Acquire(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

inline constexpr int kMaxInstances = 4;

// The instance number this console runs as, or nothing when it must not start (the operator
// declined, or four already run). The lock is held on return while the console runs.
std::optional<int> ClaimInstance(const std::filesystem::path& folder, OperatorPort& port, InstanceLock& lock);

// Where the control socket of a console instance of `folder` lives: in the user's runtime folder
// (or a private folder under /tmp), named after the working folder and the instance. Nothing when
// that folder is not private to this user.
std::optional<std::filesystem::path> ControlSocketPath(const std::filesystem::path& folder, int instance);
// The folder the control sockets live in, when it is private to this user.
std::optional<std::filesystem::path> ControlSocketFolder();
// The control sockets of this user's running consoles (of one instance number, or of any), sorted.
std::vector<std::filesystem::path> RunningConsoleSockets(std::optional<int> instance);

}  // namespace tavir
