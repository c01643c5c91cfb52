#include "driver/text_codec.h"

#include "common/unicode_text.h"

namespace tavir::vxusbdmx {

std::string WideToUtf8(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (; *text != L'\0'; ++text) AppendUtf8(out, static_cast<char32_t>(*text));
  return out;
}

}  // namespace tavir::vxusbdmx
