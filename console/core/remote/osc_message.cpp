/*
 * Converts between raw UDP datagrams and OscMessage through liblo's low-level API. Decoding copies
 * the bytes, lets liblo parse them, then reads each typed argument into an OscValue, widening
 * integers to 64 bits and floats to double. Encoding does the reverse, picking the narrowest OSC
 * integer type, then measures and serialises the message into a byte vector. MessageHandle frees
 * every liblo message it holds.
 */
#include "console/core/remote/osc_message.h"

#include <lo/lo_lowlevel.h>

#include <cstring>
#include <limits>
#include <memory>

namespace tavir {
namespace {

// Deleter that lets unique_ptr free liblo messages, so every early return releases them.
struct MessageFree {
  void operator()(lo_message message) const { lo_message_free(message); }
};
using MessageHandle = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

// liblo's arguments sit at 4-byte offsets of the message, so 8-byte values are copied out rather
// than read through the union (which asks for 8-byte alignment).
template <typename T>
T Load(const lo_arg* arg) {
  T value;
  std::memcpy(&value, arg, sizeof value);
  return value;
}

// Maps one liblo argument to an OscValue by its type tag; any type not listed becomes
// std::monostate.
OscValue ValueOf(char type, const lo_arg* arg) {
  switch (type) {
    case LO_INT32:
      return std::int64_t{Load<std::int32_t>(arg)};
    case LO_INT64:
      return std::int64_t{Load<std::int64_t>(arg)};
    case LO_FLOAT:
      return double{Load<float>(arg)};
    case LO_DOUBLE:
      return Load<double>(arg);
    case LO_STRING:
    case LO_SYMBOL:
      // String and symbol arguments are read in place as NUL-terminated text inside the message.
      return std::string(reinterpret_cast<const char*>(arg));
    case LO_TRUE:
      return std::int64_t{1};
    case LO_FALSE:
      return std::int64_t{0};
    default:
      return std::monostate{};
  }
}

}  // namespace

std::optional<OscMessage> DecodeOscMessage(std::span<const std::uint8_t> datagram) {
  // A bundle starts with '#', not with a path.
  if (datagram.empty() || datagram[0] != '/') return std::nullopt;
  // liblo's decoder takes a mutable buffer; it gets a copy so the caller's bytes stay as they were.
  std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
  int result = 0;
  // A nonzero `result` means liblo found the message malformed, even if it returned one.
  MessageHandle message(lo_message_deserialise(bytes.data(), bytes.size(), &result));
  if (!message || result != 0) return std::nullopt;
  const char* path = reinterpret_cast<const char*>(datagram.data());
  // The path is read from the original datagram, limited by strnlen to the datagram's size.
  OscMessage decoded{std::string(path, strnlen(path, datagram.size())), {}};
  const char* types = lo_message_get_types(message.get());
  lo_arg** argv = lo_message_get_argv(message.get());
  const int count = lo_message_get_argc(message.get());
  decoded.args.reserve(static_cast<std::size_t>(count));
  // `types` and `argv` hold one entry per argument, matched by index.
  for (int i = 0; i < count; ++i) decoded.args.push_back(ValueOf(types[i], argv[i]));
  return decoded;
}

std::vector<std::uint8_t> EncodeOscMessage(const OscMessage& message) {
  MessageHandle encoded(lo_message_new());
  for (const OscValue& value : message.args) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      // Values that fit 32 bits are sent as i and larger ones as h, so 300 goes as i and 2^40 as
      // h.
      if (*integer >= std::numeric_limits<std::int32_t>::min() &&
          *integer <= std::numeric_limits<std::int32_t>::max()) {
        lo_message_add_int32(encoded.get(), static_cast<std::int32_t>(*integer));
      } else {
        lo_message_add_int64(encoded.get(), *integer);
      }
    } else if (const auto* number = std::get_if<double>(&value)) {
      // Doubles are narrowed to float (f) on the way out.
      lo_message_add_float(encoded.get(), static_cast<float>(*number));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      lo_message_add_string(encoded.get(), text->c_str());
    } else {
      // std::monostate is sent as nil.
      lo_message_add_nil(encoded.get());
    }
  }
  // The length is measured first so the buffer can be allocated, then `size` is updated by
  // serialise and the buffer trimmed to it.
  std::size_t size = lo_message_length(encoded.get(), message.path.c_str());
  std::vector<std::uint8_t> bytes(size);
  lo_message_serialise(encoded.get(), message.path.c_str(), bytes.data(), &size);
  bytes.resize(size);
  return bytes;
}

}  // namespace tavir
