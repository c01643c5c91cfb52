#pragma once

// The local link between a simulated interface box and the driver library: each box listens on a
// Unix-domain SOCK_SEQPACKET socket "<name>.sock" in a shared folder. On every connection the box
// first sends one hello message with its USB identity; after that every message in either
// direction is one 65-byte report.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavir::simlink {

inline constexpr std::string_view kSocketSuffix = ".sock";
inline constexpr std::size_t kMaxHelloSize = 2048;

struct BoxIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t release = 0;  // high byte major, low byte minor
  std::string manufacturer;   // UTF-8
  std::string product;
  std::string serial;
};

// A hello text; returns nothing when a string holds a line break or the text would be too long.
std::optional<std::string> EncodeHello(const BoxIdentity& identity);
// Parses a hello received from a socket; nothing when it is malformed.
std::optional<BoxIdentity> ParseHello(std::span<const std::uint8_t> message);

// True for a folder entry that names a visible box socket ("box.sock", not ".box.sock").
bool IsBoxSocketName(std::string_view fileName);

}  // namespace tavir::simlink
