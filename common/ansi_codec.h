#pragma once

#include <string>
#include <string_view>

namespace tavir {

// The "ANSI" code page of the files and libraries we exchange data with is fixed to GBK (Windows
// code page 936, the code page of the Chinese systems that wrote them), whatever the locale of the
// machine we run on. Inside the program texts are UTF-8.
//
// Neither direction fails, so a hostile or damaged text can never stop a read:
// - AnsiToUtf8: a byte that does not start a valid GBK character (a lone lead byte, a lead byte
//   with an invalid trail byte, 0xFF) becomes one U+FFFD and decoding resumes at the next byte,
//   so an ASCII byte after a broken lead byte is kept.
// - Utf8ToAnsi: a character GBK cannot represent, and each invalid UTF-8 sequence, becomes '?'
//   (what Windows writes for characters outside the code page).
// Both are safe to call from any thread.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace tavir
