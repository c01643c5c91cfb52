#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavir {

// The bytes of the stream named `name` (ASCII, case ignored) in a compound document, the container
// of binary Office files. Sector chains are followed at most once through each sector and never
// beyond the file, and the stream is never longer than the file; nothing for a damaged document
// or a missing stream.
std::optional<std::vector<std::uint8_t>> ReadCompoundStream(std::span<const std::uint8_t> file,
                                                            std::string_view name);

}  // namespace tavir
