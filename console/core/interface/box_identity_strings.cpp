#include "console/core/interface/box_identity_strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace tavir {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string ReadIdentityString(DmxDevice& device, int code) {
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  device.HardCommand(buffer.data(), 0, code);
  const std::size_t length = std::min<std::size_t>(buffer[0], buffer.size() - 2);
  std::string text(reinterpret_cast<const char*>(buffer.data() + 1), length);
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace tavir
