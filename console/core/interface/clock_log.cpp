#include "console/core/interface/clock_log.h"

#include <fstream>

namespace tavir {

bool ClockLog::Append(const std::string& entry) const {
  // Binary, so the entries' "\r\n" reach the file as they are.
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace tavir
