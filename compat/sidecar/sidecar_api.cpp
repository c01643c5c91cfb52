// Sidecar's exported functions. Nothing in them throws.

#include "compat/sidecar/sidecar.h"
#include "compat/sidecar/sidecar_state.h"

using tavir::compat::Sidecar;

extern "C" {

int DasUsbCommand(int command, int param, const uint8_t* block) {
  return Sidecar().DasUsbCommand(command, param, block);
}

int Setmm(int value) { return Sidecar().Setmm(value); }

uint16_t GetStatus(void) { return Sidecar().GetStatus(); }

int GetBufData(uint8_t* dst) { return Sidecar().GetBufData(dst); }

uint8_t* GetBufp(void) { return Sidecar().GetBufp(); }

int SetBufp(uint8_t* buffer, uint16_t* idleCounter) { return Sidecar().SetBufp(buffer, idleCounter); }

}  // extern "C"
