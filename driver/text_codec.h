#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavir::vxusbdmx {

// Converts between character sets through iconv; nothing when the text cannot be converted.
std::optional<std::string> ConvertText(const char* toCode, const char* fromCode, std::string_view bytes);

// HID strings as the system gives them (wchar_t) to UTF-8.
std::optional<std::string> WideToUtf8(const wchar_t* text);

// UTF-8 to the ANSI code page of the boxes' strings (GBK, code page 936).
std::optional<std::string> Utf8ToAnsi(std::string_view text);

}  // namespace tavir::vxusbdmx
