/* Sidecar: the DASHARD 2006 interface. Each 512-channel block a host sends is handed to Dualink,
 * loaded in the same process, which sends it to the box as universe 1 (C interface). */
#ifndef TAVIR_COMPAT_SIDECAR_H
#define TAVIR_COMPAT_SIDECAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Command 4 with param <= 512 takes a 512-byte DMX block, command 9 clears Sidecar's own buffer,
 * every other command is accepted and ignored. Always 1. */
int DasUsbCommand(int command, int param, const uint8_t* block);
/* Stores the pairing value. 1. */
int Setmm(int value);
/* 0 until the first DMX block, then 1. */
uint16_t GetStatus(void);
/* Paired callers only: copies Sidecar's own 512-byte buffer to dst and returns the pending block
 * count after taking one; 0 otherwise. */
int GetBufData(uint8_t* dst);
/* Paired callers only: where blocks go; null otherwise. */
uint8_t* GetBufp(void);
/* Paired callers only: blocks go to buffer (512 bytes) and reset *idleCounter from now on. 1 when
 * paired, else 0. */
int SetBufp(uint8_t* buffer, uint16_t* idleCounter);

#ifdef __cplusplus
}
#endif

#endif
