// The library's exported functions. Nothing thrown inside may cross into the caller.

#include <cstdio>

#include "driver/link_state.h"
#include "driver/vxusbdmx.h"

using tavir::vxusbdmx::Link;

extern "C" {

int OpenDevice(void) {
  try {
    return Link().Open();
  } catch (...) {
    return 0;
  }
}

void CloseDevice(void) {
  try {
    Link().Close();
  } catch (...) {
  }
}

int SetChData(int channel, int level) {
  Link().SetChData(channel, level);
  return 0;
}

int SetDmxBlock(const uint8_t* data, int start, int end) { return Link().SetDmxBlock(data, start, end); }

int SetDmxUx(uint8_t universe, const uint8_t* data512) { return Link().SetDmxUx(universe, data512); }

int GetDmxBlock(uint8_t* dst, int start, int end) {
  Link().GetDmxBlock(dst, start, end);
  return 0;
}

void GetDmxUx(uint8_t universe, uint8_t* dst512) { Link().GetDmxUx(universe, dst512); }

int SetDmxAll(uint8_t level, int /*reserved*/) {
  Link().SetDmxAll(level);
  return 0;
}

int SetDmxUxAll(uint8_t universe, uint8_t level) { return Link().SetDmxUxAll(universe, level); }

uint8_t GetUsbStatus(void) { return Link().GetUsbStatus(); }

int DisplayDllVerAbout(void) {
  tavir::vxusbdmx::ShowMessage(
      "VxUSBDMX V4.2 - USB-DMX512 interface driver library\n"
      "TAVIR Lighting, Vx-USBDMX / HALDOR USB-DMX512 interfaces\n"
      "1024CH！",
      "TAVIR");
  return 1;  // the OK button
}

int HardCommand(uint8_t* buffer, int param, int code) {
  try {
    return Link().HardCommand(buffer, param, code);
  } catch (...) {
    return 2;
  }
}

}  // extern "C"
