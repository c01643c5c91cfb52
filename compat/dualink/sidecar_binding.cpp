#include "compat/dualink/sidecar_binding.h"

#include <dlfcn.h>

#include <string>

namespace tavir::compat {
namespace {

template <typename Function>
Function Find(void* library, const char* name) {
  return reinterpret_cast<Function>(::dlsym(library, name));
}

// The usual search path first (a host that loaded Sidecar itself is found there by its name), then
// the folder Dualink was loaded from. The library's RUNPATH says the same, but a dlopen that a
// sanitizer runtime intercepts searches with the runtime's paths, not ours.
void* OpenSidecar() {
  if (void* library = ::dlopen(kSidecarLibraryName, RTLD_NOW | RTLD_LOCAL)) return library;
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&OpenSidecar), &self) == 0 || self.dli_fname == nullptr) return nullptr;
  std::string path = self.dli_fname;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return nullptr;
  path.replace(slash + 1, std::string::npos, kSidecarLibraryName);
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int SidecarBinding::LoadAndPair(std::uint8_t* universe1, std::uint16_t* idleCounter) {
  // Never closed: Sidecar keeps writing into universe 1 for as long as its host sends blocks.
  void* library = OpenSidecar();
  if (library == nullptr) return 0;
  const auto setmm = Find<SetmmFunction>(library, "Setmm");
  if (setmm == nullptr) return 0;
  setmm(static_cast<int>(kPairingValue));
  const auto getStatus = Find<GetStatusFunction>(library, "GetStatus");
  const auto getBufData = Find<GetBufDataFunction>(library, "GetBufData");
  const auto getBufp = Find<GetBufpFunction>(library, "GetBufp");
  const auto setBufp = Find<SetBufpFunction>(library, "SetBufp");
  if (getStatus == nullptr || getBufData == nullptr || getBufp == nullptr || setBufp == nullptr) return 0;
  const int paired = setBufp(universe1, idleCounter);
  getStatus_ = getStatus;
  return paired;
}

}  // namespace tavir::compat
