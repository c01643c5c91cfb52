#pragma once

#include <string_view>

namespace tavir::compat {

// Where Dualink's message boxes go: the recorder window's small message windows, or standard error
// when there is no display. Show never waits for the operator: it is called from the output,
// clock and host threads, which must not stall.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void Show(std::string_view text, std::string_view caption) = 0;
};

}  // namespace tavir::compat
