/* A lighting program as the compatibility libraries meet it in the field: plain C, loads libDualink.so
 * (and, as a DASHARD host, libSidecar.so) with dlopen and finds every function by name.
 *
 * Usage: compat_foreign_host WORK_DIR LIB_DIR CHANNEL_COUNT k8062|both
 * Works in WORK_DIR (where RecordConfig.ini and recordings are), starts the device, then reads commands
 * from standard input, one a line, answering each with "ok" (or "fail: why" and exit status 1):
 *   levels N   every universe-0 channel c (1-512) at (c * N) mod 256 through SetData
 *   block N    a DASHARD block with channel c at (c + N) mod 256 (both only)
 *   blocks300  300 more blocks, after which Sidecar's pending count must read 255
 *   about      DisplayDllVerAbout, which must answer 1 (the OK button)
 *   stopdevice StopDevice only, the libraries stay loaded
 *   stop       StopDevice, unload, exit 0 */

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*SetChannelCountFn)(int);
typedef int (*SetDataFn)(int, int);
typedef void (*StopDeviceFn)(void);
typedef int (*StartDeviceFn)(void);
typedef int (*DasUsbCommandFn)(int, int, const uint8_t*);
typedef int (*SetmmFn)(int);
typedef uint16_t (*GetStatusFn)(void);
typedef int (*GetBufDataFn)(uint8_t*);
typedef uint8_t* (*GetBufpFn)(void);
typedef int (*SetBufpFn)(uint8_t*, uint16_t*);

static int Fail(const char* why) {
  printf("fail: %s\n", why);
  fflush(stdout);
  exit(1);
}

static void* Need(void* library, const char* name) {
  void* function = dlsym(library, name);
  if (function == NULL) Fail(name);
  return function;
}

static void* Open(const char* dir, const char* name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) Fail(dlerror());
  return library;
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const int channelCount = atoi(argv[3]);
  const int dashard = strcmp(argv[4], "both") == 0;
  if (chdir(argv[1]) != 0) return Fail("chdir");

  void* dualink = Open(argv[2], "libDualink.so");
  SetChannelCountFn setChannelCount = (SetChannelCountFn)Need(dualink, "SetChannelCount");
  SetDataFn setData = (SetDataFn)Need(dualink, "SetData");
  StopDeviceFn stopDevice = (StopDeviceFn)Need(dualink, "StopDevice");
  StartDeviceFn startDevice = (StartDeviceFn)Need(dualink, "StartDevice");
  typedef int (*DisplayDllVerAboutFn)(void);
  DisplayDllVerAboutFn displayAbout = (DisplayDllVerAboutFn)Need(dualink, "DisplayDllVerAbout");

  void* sidecar = NULL;
  DasUsbCommandFn dasUsbCommand = NULL;
  GetBufDataFn getBufData = NULL;
  if (dashard) {
    sidecar = Open(argv[2], "libSidecar.so");
    dasUsbCommand = (DasUsbCommandFn)Need(sidecar, "DasUsbCommand");
    SetmmFn setmm = (SetmmFn)Need(sidecar, "Setmm");
    getBufData = (GetBufDataFn)Need(sidecar, "GetBufData");
    SetBufpFn setBufp = (SetBufpFn)Need(sidecar, "SetBufp");
    Need(sidecar, "GetStatus");
    Need(sidecar, "GetBufp");
    /* Before Dualink pairs: a caller with a wrong value gets nothing. */
    static uint8_t stray[512];
    static uint16_t strayIdle;
    if (setmm(1234) != 1) Fail("Setmm");
    if (setBufp(stray, &strayIdle) != 0) Fail("SetBufp with a wrong value must return 0");
  }

  if (setChannelCount(channelCount) != channelCount) Fail("SetChannelCount refused a valid count");
  if (setChannelCount(4) != 0) Fail("SetChannelCount(4) must be refused");
  if (setData(2000, 1) != 2000) Fail("SetData returns the channel");
  const int started = startDevice();
  if (started != 1) Fail("StartDevice did not pair with Sidecar");
  if (dashard && ((GetBufpFn)Need(sidecar, "GetBufp"))() == NULL) Fail("Sidecar is not paired");
  printf("ok\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int n = 0;
    uint8_t block[512];
    if (sscanf(line, "levels %d", &n) == 1) {
      for (int c = 1; c <= 512; ++c) setData(c, c * n);
    } else if (dashard && sscanf(line, "block %d", &n) == 1) {
      for (int c = 1; c <= 512; ++c) block[c - 1] = (uint8_t)(c + n);
      if (dasUsbCommand(4, 512, block) != 1) Fail("DasUsbCommand");
      if (((GetStatusFn)Need(sidecar, "GetStatus"))() != 1) Fail("GetStatus after a block");
    } else if (dashard && strncmp(line, "blocks300", 9) == 0) {
      uint8_t copy[512];
      /* Keep whatever universe 1 shows: resend what Sidecar's target holds. */
      memcpy(copy, ((GetBufpFn)Need(sidecar, "GetBufp"))(), sizeof copy);
      for (int i = 0; i < 300; ++i) dasUsbCommand(4, 512, copy);
      if (getBufData(block) != 254) Fail("the pending count did not stop at 255");
    } else if (strncmp(line, "about", 5) == 0) {
      if (displayAbout() != 1) Fail("DisplayDllVerAbout");
    } else if (strncmp(line, "stopdevice", 10) == 0) {
      stopDevice();
    } else if (strncmp(line, "stop", 4) == 0) {
      stopDevice();
      dlclose(dualink);
      if (sidecar != NULL) dlclose(sidecar);
      printf("ok\n");
      fflush(stdout);
      return 0;
    } else {
      Fail(line);
    }
    printf("ok\n");
    fflush(stdout);
  }
  return Fail("standard input ended");
}
