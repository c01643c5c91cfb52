#pragma once

// Runs the library's C interface against simulated boxes in this process, over the same local
// sockets tavir-boxsim uses.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/link_state.h"
#include "driver/vxusbdmx.h"
#include "sim/box_server.h"
#include "tests/support/temp_dir.h"

namespace tavir::vxusbdmx::testing {

using sim::Report;

// Every report one box received, in order.
class ReportLog {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 65) return;
    Report r;
    std::copy(bytes.begin(), bytes.end(), r.begin());
    std::lock_guard lock(mutex_);
    reports_.push_back(r);
  }
  std::vector<Report> Snapshot() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }
  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return reports_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
};

inline std::uint8_t CommandOf(const Report& r) { return static_cast<std::uint8_t>(r[1] ^ r[2] ^ r[3]); }
inline std::uint16_t MaskOf(const Report& r) { return static_cast<std::uint16_t>(r[2] | (r[3] << 8)); }
inline std::uint8_t Unswap(std::uint8_t b) { return static_cast<std::uint8_t>((b >> 4) | (b << 4)); }
inline int SliceOffset(const Report& r) { return ((Unswap(r[4]) | (Unswap(r[5]) << 8)) ^ MaskOf(r)) & 0xFFFF; }
inline int SliceCount(const Report& r) { return (r[6] ^ r[2]) | ((r[7] ^ r[3]) << 8); }

// Polls `condition` every 5 ms for at most `timeout`.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class DriverTest : public ::testing::Test {
 protected:
  struct Box {
    std::unique_ptr<ReportLog> log;
    std::unique_ptr<sim::BoxServer> server;
  };

  void SetUp() override {
    Link().ResetForTesting();
    ::setenv(kSimDirVariable, dir_.path().c_str(), 1);
  }

  void TearDown() override {
    CloseDevice();
    Link().ResetForTesting();
    for (auto& box : boxes_) box.server->Stop();
    ::unsetenv(kSimDirVariable);
  }

  // Plugs in a box named `name`; returns its index in `boxes_`. A slower `reportInterval` makes the
  // box take reports at that pace, so that the host's reports queue up.
  std::size_t Plug(const std::string& name, sim::BoxIdentity identity = sim::DefaultIdentity(),
                   std::chrono::microseconds reportInterval = std::chrono::milliseconds(1)) {
    sim::ServerOptions options;
    options.socketDir = dir_.path();
    options.name = name;
    options.identity = std::move(identity);
    options.reportInterval = reportInterval;
    auto started = sim::BoxServer::Start(options);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().message);
    Box box{std::make_unique<ReportLog>(), std::move(started).value()};
    box.server->SetReportObserver(
        [log = box.log.get()](std::int64_t, std::span<const std::uint8_t> report) { log->Add(report); });
    boxes_.push_back(std::move(box));
    return boxes_.size() - 1;
  }

  sim::SimBox& BoxAt(std::size_t i) { return boxes_[i].server->box(); }
  ReportLog& LogAt(std::size_t i) { return *boxes_[i].log; }
  void Unplug(std::size_t i) { boxes_[i].server->Stop(); }

  bool WaitConnected(bool connected = true) {
    return WaitFor([&] { return GetUsbStatus() == (connected ? 1 : 0); });
  }

  tavir::testing::TempDir dir_;
  std::vector<Box> boxes_;
};

}  // namespace tavir::vxusbdmx::testing
