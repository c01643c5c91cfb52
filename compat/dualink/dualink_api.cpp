// Dualink's exported functions and its life in the host: the library object is made when the
// library is loaded (the recorder window comes up then) and ends when it is unloaded or the host
// exits. Nothing thrown inside crosses into the host.

#include <cstdio>
#include <memory>

#include "compat/dualink/dualink.h"
#include "compat/dualink/dualink_library.h"

namespace {

// Destroyed, like every static of the library, when it is unloaded or the host exits.
std::unique_ptr<tavir::compat::DualinkLibrary>& Library() {
  static std::unique_ptr<tavir::compat::DualinkLibrary> library;
  return library;
}

__attribute__((constructor)) void LoadDualink() {
  try {
    Library() = std::make_unique<tavir::compat::DualinkLibrary>(".", /*withWindow=*/true);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Dualink: cannot start: %s\n", error.what());
  }
}

}  // namespace

extern "C" {

int SetChannelCount(int count) { return Library() ? Library()->SetChannelCount(count) : 0; }

int SetData(int channel, int level) { return Library() ? Library()->SetData(channel, level) : channel; }

void StopDevice(void) {
  try {
    if (Library()) Library()->StopDevice();
  } catch (...) {
  }
}

int StartDevice(void) {
  try {
    return Library() ? Library()->StartDevice() : 0;
  } catch (...) {
    return 0;
  }
}

int DisplayDllVerAbout(void) {
  try {
    return Library() ? Library()->DisplayDllVerAbout() : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
