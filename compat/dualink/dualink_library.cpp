#include "compat/dualink/dualink_library.h"

#include "compat/dualink/record_config.h"

namespace tavir::compat {
namespace {

constexpr const char* kAboutText = "Dualink.dll V3.0 ";
constexpr const char* kAboutCaption = "www.tavir-lighting.example for 1024";

}  // namespace

DualinkLibrary::DualinkLibrary(const std::filesystem::path& folder, bool withWindow)
    : link_(window_),
      recorder_(LoadRecordConfig(folder / kRecordConfigFileName), folder, link_, clock_, window_) {
  if (withWindow) window_.Open([this](RecorderKey key) { OnKey(key); });
}

DualinkLibrary::~DualinkLibrary() {
  // The window first, so that no key arrives while the rest goes.
  window_.Close();
  StopDevice();
}

int DualinkLibrary::StartDevice() {
  std::lock_guard lock(hostMutex_);
  const bool listed = link_.Start();
  if (sidecar_.IsLoaded()) return listed ? 1 : 0;
  const int paired = sidecar_.LoadAndPair(link_.Universe1(), link_.IdleCounter());
  // Unpaired, Sidecar's blocks never reach universe 1, so universe 1 is never sent.
  if (paired == 1) {
    link_.SetUniverse1Status(sidecar_.Status());
    link_.KeepSharedMemoryForever();
  }
  return paired;
}

void DualinkLibrary::StopDevice() {
  std::lock_guard lock(hostMutex_);
  // The window goes with the device, first, so that no key starts a recording while it stops.
  window_.Close();
  recorder_.Finish();
  link_.Stop();
}

int DualinkLibrary::DisplayDllVerAbout() {
  window_.Show(kAboutText, kAboutCaption);
  return 1;  // the OK button
}

void DualinkLibrary::OnKey(RecorderKey key) {
  if (link_.IsConnected()) recorder_.OnKey(key);
}

}  // namespace tavir::compat
