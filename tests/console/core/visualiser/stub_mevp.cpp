// A stand-in for the 3D visualiser library: records every call so the bridge's tests can read them
// back through StubMevLog.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::mutex mutex;
std::string log;
int startResult = 1;

void Record(const std::string& entry) {
  std::lock_guard lock(mutex);
  log += entry;
  log += '\n';
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int DasMevStart(const char* device, const char* access) {
  Record(std::string("start ") + device + " " + access);
  std::lock_guard lock(mutex);
  return startResult;
}

__attribute__((visibility("default"))) int DasMevWriteDmx(int universe, const std::uint8_t* levels) {
  Record("write " + std::to_string(universe) + " " + std::to_string(levels[0]) + " " + std::to_string(levels[511]));
  return 0;
}

__attribute__((visibility("default"))) int DasMevCommand(int a, int b) {
  Record("command " + std::to_string(a) + " " + std::to_string(b));
  return 0;
}

#ifndef STUB_MEVP_INCOMPLETE
__attribute__((visibility("default"))) int DasMevGetFixtureParam() {
  Record("fixture-param");
  return 0;
}
#endif

// Test access: the recorded calls (one a line), and a reset that also sets DasMevStart's answer.
__attribute__((visibility("default"))) int StubMevLog(char* out, int size) {
  std::lock_guard lock(mutex);
  const int n = static_cast<int>(log.size()) < size - 1 ? static_cast<int>(log.size()) : size - 1;
  std::memcpy(out, log.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

__attribute__((visibility("default"))) void StubMevReset(int result) {
  std::lock_guard lock(mutex);
  log.clear();
  startResult = result;
}
}
