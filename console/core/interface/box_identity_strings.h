#pragma once

#include <string>
#include <string_view>

#include "console/core/output/dmx_device.h"

namespace tavir {

// Product prefixes are compared without regard to case: boxes of one model report them in
// either case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The text of a string hard command (product 30, serial 31): a length byte, then the characters.
// Ends at the first NUL, as the console has always read it; empty without a box.
std::string ReadIdentityString(DmxDevice& device, int code);

}  // namespace tavir
