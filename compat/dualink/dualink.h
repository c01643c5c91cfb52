/* Dualink: the K8062 interface. Streams the channels a host sets to the maker's box as universe 0,
 * and universe 1 from a DASHARD host through Sidecar; records them with F11/F12 (C interface). */
#ifndef TAVIR_COMPAT_DUALINK_H
#define TAVIR_COMPAT_DUALINK_H

#ifdef __cplusplus
extern "C" {
#endif

/* 8 <= count <= 512: channels sent per universe. count when accepted, else 0. */
int SetChannelCount(int count);
/* channel 1-1024 (513-1024: universe 1) takes the low byte of level. Returns channel. */
int SetData(int channel, int level);
void StopDevice(void);
/* Starts the output thread and finds the box; loads and pairs Sidecar on the first call. */
int StartDevice(void);
int DisplayDllVerAbout(void);

#ifdef __cplusplus
}
#endif

#endif
