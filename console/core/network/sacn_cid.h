#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavir::sacn {

// A sACN source's component identifier: a UUID that names the source in every packet and stays
// the same for the life of the installation, so receivers keep telling this console apart.
struct Cid {
  std::array<std::uint8_t, 16> bytes{};

  bool operator==(const Cid&) const = default;
};

// A random (version 4, RFC 4122 variant) UUID from the system's random source.
Cid NewRandomCid();
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
std::string CidText(const Cid& cid);
// A CID from its text form (either case); nothing for anything else, and nothing for the nil UUID,
// which cannot name a source.
std::optional<Cid> ParseCid(std::string_view text);

}  // namespace tavir::sacn
