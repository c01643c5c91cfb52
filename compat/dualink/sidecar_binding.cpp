#include "compat/dualink/sidecar_binding.h"

#include <dlfcn.h>

namespace tavir::compat {
namespace {

template <typename Function>
Function Find(void* library, const char* name) {
  return reinterpret_cast<Function>(::dlsym(library, name));
}

}  // namespace

int SidecarBinding::LoadAndPair(std::uint8_t* universe1, std::uint16_t* idleCounter) {
  // Never closed: Sidecar keeps writing into universe 1 for as long as its host sends blocks.
  void* library = ::dlopen(kSidecarLibraryName, RTLD_NOW | RTLD_LOCAL);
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
