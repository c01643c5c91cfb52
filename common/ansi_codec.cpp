#include "common/ansi_codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "common/unicode_text.h"

namespace tavir {
namespace {

constexpr const char* kAnsiCharset = "GBK";
constexpr const char* kUtf8Charset = "UTF-8";
constexpr char kUnmappableAnsi = '?';

// One conversion descriptor, closed on scope exit. A descriptor keeps shift state, so each call
// opens its own: that keeps the functions thread-safe without a lock.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in + inLeft) as it can, appending the output to `out`. Returns false
  // when it stopped at input it cannot convert (in points at it), true when all input is used.
  bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
    std::array<char, 256> buffer;
    while (inLeft > 0) {
      char* inPtr = const_cast<char*>(in);  // iconv's signature predates const; it does not write
      char* outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      const std::size_t r = ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int err = errno;
      in = inPtr;
      out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
      if (r != static_cast<std::size_t>(-1)) return true;
      if (err != E2BIG) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// ASCII is the same in GBK and UTF-8; most texts are, and they need no conversion descriptor.
std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  std::string out;
  out.reserve(ansi.size() * 3 / 2);
  Iconv cd(kUtf8Charset, kAnsiCharset);
  const char* in = ansi.data();
  std::size_t inLeft = ansi.size();
  while (inLeft > 0) {
    // Without the GBK tables (a stripped system) only ASCII can be trusted.
    if (cd.ok() && cd.Convert(in, inLeft, out)) break;
    const auto b = static_cast<unsigned char>(*in);
    if (!cd.ok() && b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      AppendUtf8(out, kReplacementCharacter);
    }
    ++in;
    --inLeft;
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  Iconv cd(kAnsiCharset, kUtf8Charset);
  // Character by character with our own UTF-8 decoder, so what counts as invalid UTF-8 is the same
  // here as everywhere else in the program, whatever iconv would tolerate.
  while (!utf8.empty()) {
    const Utf8Char c = DecodeUtf8Char(utf8);
    if (c.valid && c.codePoint < 0x80) {
      out.push_back(static_cast<char>(c.codePoint));
    } else {
      const std::size_t before = out.size();
      const char* in = utf8.data();
      std::size_t inLeft = c.length;
      if (!c.valid || !cd.ok() || !cd.Convert(in, inLeft, out)) {
        out.resize(before);
        out.push_back(kUnmappableAnsi);
      }
    }
    utf8.remove_prefix(c.length);
  }
  return out;
}

}  // namespace tavir
