#pragma once

#include <atomic>
#include <cstdint>

#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/output/ola/ola_link.h"

namespace tavir {

// Section and keys of the OLA output in "Setting.ini".
inline constexpr char kOlaSection[] = "OLA";
inline constexpr char kOlaEnabledKey[] = "OLA_EN";
inline constexpr char kOlaUniverse1Key[] = "OLA_UNIVERSE1";
inline constexpr char kOlaUniverse2Key[] = "OLA_UNIVERSE2";
inline constexpr char kOlaPortKey[] = "OLA_PORT";
inline constexpr char kOlaInputEnabledKey[] = "OLA_INPUT_EN";
inline constexpr char kOlaInputUniverseKey[] = "OLA_INPUT_UNIVERSE";
// The console universe the OLA input feeds, 1 or 2.
inline constexpr char kOlaInputTargetKey[] = "OLA_INPUT_TO_DMX";

// An OLA universe setting that sends nothing.
inline constexpr int kOlaNoUniverse = -1;
inline constexpr int kOlaHighestUniverse = 65535;

// The window's thread changes them while the OLA output's thread reads them.
struct OlaSettings {
  std::atomic<bool> enabled{false};
  // The OLA universes console universes 1 and 2 go to; kOlaNoUniverse for none.
  std::atomic<int> universe1{1};
  std::atomic<int> universe2{2};
  std::atomic<std::uint16_t> port{kOlaDefaultPort};
  // One OLA universe fed into console universe `inputTarget` (0 or 1).
  std::atomic<bool> inputEnabled{false};
  std::atomic<int> inputUniverse{1};
  std::atomic<int> inputTarget{0};
};

// Reads section "OLA": a universe out of 0..65535 (or missing) takes its default, -1 stays none
// for the output; the input's universe has no "none" and its console universe is 1 or 2.
void LoadOlaSettings(const ProfileFile& file, OlaSettings& settings);
Status SaveOlaSettings(const OlaSettings& settings, ProfileFile& file);

}  // namespace tavir
