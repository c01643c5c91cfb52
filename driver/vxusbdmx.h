/* VxUSBDMX: driver library for the USB-DMX512 interface boxes (C interface). */
#ifndef TAVIR_DRIVER_VXUSBDMX_H
#define TAVIR_DRIVER_VXUSBDMX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int OpenDevice(void);
void CloseDevice(void);
int SetChData(int channel, int level);
int SetDmxBlock(const uint8_t* data, int start, int end);
int SetDmxUx(uint8_t universe, const uint8_t* data512);
int GetDmxBlock(uint8_t* dst, int start, int end);
void GetDmxUx(uint8_t universe, uint8_t* dst512);
int SetDmxAll(uint8_t level, int reserved);
int SetDmxUxAll(uint8_t universe, uint8_t level);
uint8_t GetUsbStatus(void);
int DisplayDllVerAbout(void);
int HardCommand(uint8_t* buffer, int param, int code);

#ifdef __cplusplus
}
#endif

#endif
