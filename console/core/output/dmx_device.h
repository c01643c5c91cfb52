#pragma once

#include <cstdint>

namespace tavir {

// The console's view of the interface driver: the functions of the VxUSBDMX library the console
// uses. The production implementation calls the library; tests use a recording fake.
class DmxDevice {
 public:
  virtual ~DmxDevice() = default;

  virtual int OpenDevice() = 0;
  virtual void CloseDevice() = 0;
  // 0 on success, the universe number when refused.
  virtual int SetDmxUx(std::uint8_t universe, const std::uint8_t* data512) = 0;
  virtual int SetDmxUxAll(std::uint8_t universe, std::uint8_t level) = 0;
  // 1 while a box is connected.
  virtual std::uint8_t GetUsbStatus() = 0;
  // `buffer` must hold kHardCommandBufferSize bytes: the string commands write a length byte and up
  // to 255 characters.
  virtual int HardCommand(std::uint8_t* buffer, int param, int code) = 0;
};

inline constexpr int kHardCommandBufferSize = 1 + 255 + 1;

// Hard command codes the console uses.
namespace hard_command {
inline constexpr int kOutputMode = 4;
inline constexpr int kInputMode = 5;
inline constexpr int kReceivedUniverse0 = 23;
inline constexpr int kInputComplete = 24;
inline constexpr int kProductString = 30;
inline constexpr int kSerialString = 31;
inline constexpr int kVersion = 32;
inline constexpr int kReceivedUniverse1 = 41;
inline constexpr int kWatchdogWin8 = 50;
inline constexpr int kWatchdogOn = 51;
inline constexpr int kEnableUniverse = 60;
inline constexpr int kEnterCommandMode = 100;
inline constexpr int kLeaveCommandMode = 101;
}  // namespace hard_command

}  // namespace tavir
