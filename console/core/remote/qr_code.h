#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavir {

// The modules of a QR code: `size` × `size`, row by row, true for dark. The quiet zone around it
// is the painter's business.
struct QrMatrix {
  int size = 0;
  std::vector<bool> dark;

  bool at(int x, int y) const {
    return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + x];
  }
  bool operator==(const QrMatrix&) const = default;
};

// `text` as a QR code (byte mode, error correction M, the smallest version that holds it), through
// libqrencode; nothing when the text is empty or too long for any version.
std::optional<QrMatrix> QrCodeOf(std::string_view text);

}  // namespace tavir
