#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tavir {

// One OSC argument as the mapping sees it: integers (i, h), numbers (f, d), texts (s, S) and the
// truth values T and F (as 1 and 0). Other types reach the mapping as std::monostate and are refused
// there.
using OscValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct OscMessage {
  std::string path;
  std::vector<OscValue> args;

  bool operator==(const OscMessage&) const = default;
};

// A datagram's bytes as an OSC message, through liblo's decoder; nothing for anything that is not
// one well-formed message (bundles included: clients here send plain messages).
std::optional<OscMessage> DecodeOscMessage(std::span<const std::uint8_t> datagram);
// The datagram of `message`: integers as i (h beyond 32 bits), numbers as f, texts as s.
std::vector<std::uint8_t> EncodeOscMessage(const OscMessage& message);

}  // namespace tavir
