#include "driver/transport/plug_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/thread_name.h"
#include "driver/transport/box_place.h"

namespace tavir::vxusbdmx {

bool PlugWatcher::Start(std::unique_ptr<PlugMonitor> monitor, PlugHandlers handlers) {
  Stop();
  if (!monitor) return false;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return false;
  monitor_ = std::move(monitor);
  handlers_ = std::move(handlers);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    ::close(stopFd_);
    stopFd_ = -1;
    monitor_.reset();
    throw;
  }
  return true;
}

void PlugWatcher::Stop() {
  if (stopFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(stopFd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ::close(stopFd_);
  stopFd_ = -1;
  monitor_.reset();
}

void PlugWatcher::Run() {
  NameCurrentThread("vx-plug");
  pollfd fds[2] = {{stopFd_, POLLIN, 0}, {monitor_->Fd(), POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, 2, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    for (const auto& event : monitor_->TakeEvents()) {
      handlers_.onNews();
      switch (ActionForPlugEvent(event, handlers_.rememberedPlace())) {
        case PlugAction::kDiscover:
          handlers_.discover();
          break;
        case PlugAction::kDisconnect:
          handlers_.disconnect();
          break;
        case PlugAction::kNothing:
          break;
      }
    }
  }
}

}  // namespace tavir::vxusbdmx
