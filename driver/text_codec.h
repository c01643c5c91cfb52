#pragma once

#include <string>

namespace tavir::vxusbdmx {

// HID strings as the system gives them (wchar_t, UTF-32 on Linux) to UTF-8; null gives "".
std::string WideToUtf8(const wchar_t* text);

}  // namespace tavir::vxusbdmx
