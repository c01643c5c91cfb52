// Fuzzes the timer-list (".mon", ".wek") reader. Beyond "no crash, no hang, no huge allocation" it
// checks that a refusal is the operator's text and that whatever is accepted is written and read
// back to the same list, as the console's own writer lays it out.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/timers/timer_list_file.h"

using namespace tavir;

namespace {

// What the writer makes of a list read from any file: fields out of range as the boxes expect
// them, remarks as GBK can hold them and at most 255 bytes long.
TimerList AsWritten(const TimerList& list) {
  Result<TimerList> again = DecodeTimerList(EncodeTimerList(list));
  if (!again.ok()) std::abort();
  return std::move(again).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<TimerList> list = DecodeTimerList(std::span<const std::uint8_t>(data, size));
  if (!list.ok()) {
    if (list.error().message != kTimerFileDamagedText) std::abort();
    return 0;
  }
  if (list.value().entries.size() > kMaxTimerEntries) std::abort();
  // Writing what was written changes nothing more: the writer's rules settle after one pass.
  const TimerList once = AsWritten(list.value());
  if (AsWritten(once) != once) std::abort();
  if (EncodeTimerList(once) != EncodeTimerList(AsWritten(once))) std::abort();
  return 0;
}
