#pragma once

// Fixed texts by which the maker's interface boxes and network devices identify themselves.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavir {

// HID manufacturer strings of the maker's USB-DMX boxes. A box reporting any other manufacturer
// string is not ours, even with our vendor and product ids. The first two are the ones the
// compatibility libraries accept as well.
inline constexpr std::array<std::string_view, 3> kBoxManufacturers = {
    "TAVIR Lighting",
    "TAVIR Stage Equipment",
    "TAVIR-DMX Technology",
};

// The maker's 11-digit identity number, as digit values 0-9 (hard command 1111 and the
// network engine's replies).
inline constexpr std::array<std::uint8_t, 11> kMakerIdentityDigits = {8, 6, 0, 7, 5, 5, 2, 6, 1, 8, 3};

}  // namespace tavir
