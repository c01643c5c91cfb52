#include "driver/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cwchar>
#include <vector>

namespace tavir::vxusbdmx {

std::optional<std::string> ConvertText(const char* toCode, const char* fromCode, std::string_view bytes) {
  iconv_t cd = ::iconv_open(toCode, fromCode);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // No character set used here grows a text by more than four times.
  std::vector<char> out(bytes.size() * 4 + 8);
  std::vector<char> in(bytes.begin(), bytes.end());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  ::iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out.data(), out.size() - outLeft);
}

std::optional<std::string> WideToUtf8(const wchar_t* text) {
  if (text == nullptr) return std::string();
  const std::size_t length = std::wcslen(text);
  return ConvertText("UTF-8", "WCHAR_T",
                     std::string_view(reinterpret_cast<const char*>(text), length * sizeof(wchar_t)));
}

std::optional<std::string> Utf8ToAnsi(std::string_view text) { return ConvertText("GBK", "UTF-8", text); }

}  // namespace tavir::vxusbdmx
