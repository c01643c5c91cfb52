#pragma once

// The recorder window on X11: a small always-on-top window on a thread of its own that shows how to
// record, reads F11 and F12 while it has the focus, and shows Dualink's message boxes as small
// windows of the same kind. Only the window thread talks to the X server; other threads hand it
// their messages through a queue and an eventfd.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "compat/dualink/notifier.h"
#include "compat/dualink/recorder.h"

namespace tavir::compat {

inline constexpr const char* kRecorderWindowTitle = "TAVIR V3.0(K8062+Sunlite2006)=1024";

class RecorderWindow final : public Notifier {
 public:
  using KeyHandler = std::function<void(RecorderKey)>;

  RecorderWindow() = default;
  ~RecorderWindow() override;
  RecorderWindow(const RecorderWindow&) = delete;
  RecorderWindow& operator=(const RecorderWindow&) = delete;

  // Connects to the display and starts the window thread. False when there is no display (or the
  // thread cannot start): then Show writes to standard error and no key ever arrives.
  bool Open(KeyHandler onKey);
  void Close();
  bool IsOpen() const { return open_.load(); }

  void Show(std::string_view text, std::string_view caption) override;

 private:
  struct Message {
    std::string text;
    std::string caption;
  };
  struct XState;

  void Run(XState* x);
  void TakeMessages(XState& x);

  KeyHandler onKey_;
  std::atomic<bool> open_{false};
  int wakeFd_ = -1;
  std::mutex queueMutex_;
  std::deque<Message> queue_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace tavir::compat
