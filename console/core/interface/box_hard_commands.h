#pragma once

// Hard command codes of the box settings dialogs (the driver's numbering), beside the ones the
// status poll and the output pump use (console/core/output/dmx_device.h).
namespace tavir::hard_command {

inline constexpr int kSaveScene = 6;

inline constexpr int kWirelessOn = 102;
inline constexpr int kWirelessOff = 103;
inline constexpr int kWirelessWriteAll = 106;
inline constexpr int kWirelessChannel = 107;
inline constexpr int kWirelessRate = 108;
inline constexpr int kWirelessPower = 109;
inline constexpr int kWirelessPassword = 110;
inline constexpr int kWirelessQuery = 111;
inline constexpr int kWirelessFetch = 112;
inline constexpr int kWirelessHopping = 113;
inline constexpr int kWirelessManual = 114;
inline constexpr int kWirelessDeviceId = 120;
inline constexpr int kWirelessUpdateChannel = 121;
inline constexpr int kWirelessFactory = 168;

inline constexpr int kClockSet = 201;
inline constexpr int kClockQuery = 202;
inline constexpr int kClockFetch = 203;
inline constexpr int kClockCorrection = 204;
inline constexpr int kClockReset = 205;

// Results of the fetch commands.
inline constexpr int kReplyPresent = 1;
// Result of a command the box takes in command mode when the box was handed it (0 when not).
inline constexpr int kCommandTaken = 2;

}  // namespace tavir::hard_command
