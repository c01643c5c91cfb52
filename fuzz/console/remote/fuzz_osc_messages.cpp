// A datagram at the OSC port is decoded by liblo and mapped to an action; neither may read outside
// the datagram, what it decodes must encode back, and every action that comes out must be within the ranges
// the console accepts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/remote/osc_mapping.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto message = DecodeOscMessage(std::span(data, size));
  if (!message) return 0;
  // The feedback encoder must give back a message the decoder reads the same way.
  const auto again = DecodeOscMessage(EncodeOscMessage(*message));
  if (!again || again->path != message->path || again->args.size() != message->args.size()) std::abort();
  const OscRequest request = MapOscMessage(*message);
  if (request.kind != OscRequest::Kind::kAction) return 0;
  const RemoteAction& action = request.action;
  const bool inRange = action.row >= 0 && action.level >= 0 && action.level <= 255 && action.universe >= 1 &&
                       action.universe <= 2 && action.channel >= 1 && action.channel <= 512 &&
                       action.program.find('/') == std::string::npos;
  if (!inRange) std::abort();
  return 0;
}
