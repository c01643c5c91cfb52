#include "common/sim_link.h"

#include <charconv>

namespace tavir::simlink {
namespace {

constexpr std::string_view kMagic = "TAVIR-BOXSIM 1";

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool ParseHex16(std::string_view text, std::uint16_t& out) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

std::string Hex16(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return out;
}

}  // namespace

std::optional<std::string> EncodeHello(const BoxIdentity& identity) {
  if (HasLineBreak(identity.manufacturer) || HasLineBreak(identity.product) || HasLineBreak(identity.serial)) {
    return std::nullopt;
  }
  std::string text(kMagic);
  text += "\nvendor=" + Hex16(identity.vendorId);
  text += "\nproduct_id=" + Hex16(identity.productId);
  text += "\nrelease=" + Hex16(identity.release);
  text += "\nmanufacturer=" + identity.manufacturer;
  text += "\nproduct=" + identity.product;
  text += "\nserial=" + identity.serial;
  text += "\n";
  if (text.size() > kMaxHelloSize) return std::nullopt;
  return text;
}

std::optional<BoxIdentity> ParseHello(std::span<const std::uint8_t> message) {
  if (message.size() > kMaxHelloSize) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
  auto nextLine = [&text]() -> std::optional<std::string_view> {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    auto line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
  };
  auto first = nextLine();
  if (!first || *first != kMagic) return std::nullopt;

  BoxIdentity identity;
  bool haveVendor = false, haveProduct = false, haveRelease = false;
  while (auto line = nextLine()) {
    const auto eq = line->find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = line->substr(0, eq);
    const auto value = line->substr(eq + 1);
    if (key == "vendor") {
      haveVendor = ParseHex16(value, identity.vendorId);
      if (!haveVendor) return std::nullopt;
    } else if (key == "product_id") {
      haveProduct = ParseHex16(value, identity.productId);
      if (!haveProduct) return std::nullopt;
    } else if (key == "release") {
      haveRelease = ParseHex16(value, identity.release);
      if (!haveRelease) return std::nullopt;
    } else if (key == "manufacturer") {
      identity.manufacturer = value;
    } else if (key == "product") {
      identity.product = value;
    } else if (key == "serial") {
      identity.serial = value;
    }  // unknown keys are left for later versions
  }
  if (!text.empty() || !haveVendor || !haveProduct || !haveRelease) return std::nullopt;
  return identity;
}

bool IsBoxSocketName(std::string_view fileName) {
  return fileName.size() > kSocketSuffix.size() && fileName.front() != '.' && fileName.ends_with(kSocketSuffix);
}

}  // namespace tavir::simlink
