#include "console/core/spreadsheet/xml_tokenizer.h"

#include <charconv>
#include <cstring>

#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

// "&#x10FFFF;" is the longest reference worth decoding.
constexpr std::size_t kMaxReferenceBytes = 12;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view LocalPart(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character a reference's name ("amp", "#65", "#x41") stands for; false when it is none.
bool DecodeReference(std::string_view name, std::string& out) {
  if (name == "lt") return out += '<', true;
  if (name == "gt") return out += '>', true;
  if (name == "amp") return out += '&', true;
  if (name == "quot") return out += '"', true;
  if (name == "apos") return out += '\'', true;
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return false;
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  AppendUtf8(code, out);
  return true;
}

}  // namespace

std::string_view XmlAttributes::Raw(std::string_view localName) const {
  for (const Attribute& attribute : list_) {
    if (attribute.localName == localName) return attribute.raw;
  }
  return {};
}

bool XmlAttributes::Has(std::string_view localName) const {
  for (const Attribute& attribute : list_) {
    if (attribute.localName == localName) return true;
  }
  return false;
}

std::string XmlAttributes::Value(std::string_view localName) const {
  std::string value;
  AppendDecodedXml(Raw(localName), value);
  return value;
}

void AppendDecodedXml(std::string_view raw, std::string& out) {
  while (!raw.empty()) {
    const std::size_t amp = raw.find('&');
    out.append(raw.substr(0, amp));
    if (amp == std::string_view::npos) return;
    const std::size_t semicolon = raw.find(';', amp);
    if (semicolon != std::string_view::npos && semicolon - amp <= kMaxReferenceBytes &&
        DecodeReference(raw.substr(amp + 1, semicolon - amp - 1), out)) {
      raw.remove_prefix(semicolon + 1);
    } else {
      out += '&';
      raw.remove_prefix(amp + 1);
    }
  }
}

Status XmlTokenizer::Feed(std::string_view piece) {
  pending_.append(piece);
  return Process(false);
}

Status XmlTokenizer::Finish() {
  if (Status status = Process(true); !status) return status;
  if (!pending_.empty() || !openEnds_.empty()) return Error{kWorkbookCut};
  return Status::Ok();
}

Status XmlTokenizer::Process(bool final) {
  if (!started_) {
    // The byte-order mark may arrive split over pieces; what follows it decides the encoding.
    if (!bomSkipped_ && !final && pending_.size() < kUtf8Bom.size() && kUtf8Bom.starts_with(pending_))
      return Status::Ok();
    if (!bomSkipped_ && std::string_view(pending_).starts_with(kUtf8Bom)) pending_.erase(0, kUtf8Bom.size());
    bomSkipped_ = true;
    if (pending_.empty() && !final) return Status::Ok();
    // A part in UTF-16 starts with its byte-order mark or a zero byte.
    if (!pending_.empty() && (pending_[0] == '\0' || static_cast<unsigned char>(pending_[0]) >= 0xFE))
      return Error{kWorkbookBadXml};
    started_ = true;
  }
  std::size_t at = 0;
  const std::string_view buffer(pending_);
  while (at < buffer.size()) {
    if (buffer[at] != '<') {
      const std::size_t lt = buffer.find('<', at);
      std::size_t end = lt == std::string_view::npos ? buffer.size() : lt;
      if (lt == std::string_view::npos && !final) {
        // A reference may go on in the next piece.
        const std::size_t amp = buffer.rfind('&');
        if (amp != std::string_view::npos && amp >= at && buffer.find(';', amp) == std::string_view::npos &&
            end - amp < kMaxReferenceBytes)
          end = amp;
      }
      if (Status status = DeliverText(buffer.substr(at, end - at)); !status) return status;
      at = end;
      if (lt == std::string_view::npos) break;
      continue;
    }
    std::size_t next = at;
    Result<Step> step = Markup(at, next);
    if (!step) return Error{step.error().message};
    if (step.value() == Step::kNeedMore) {
      if (buffer.size() - at > kMaxMarkupBytes) return Error{kWorkbookBadXml};
      if (final) return Error{kWorkbookCut};
      break;
    }
    at = next;
  }
  pending_.erase(0, at);
  return Status::Ok();
}

Status XmlTokenizer::DeliverText(std::string_view raw) {
  if (raw.empty()) return Status::Ok();
  if (raw.find('&') == std::string_view::npos) return handler_.Text(raw);
  decoded_.clear();
  AppendDecodedXml(raw, decoded_);
  return handler_.Text(decoded_);
}

Result<XmlTokenizer::Step> XmlTokenizer::SkipUntil(std::size_t from, std::string_view terminator,
                                                   std::size_t& next) {
  const std::size_t found = std::string_view(pending_).find(terminator, from);
  if (found == std::string_view::npos) return Step::kNeedMore;
  next = found + terminator.size();
  return Step::kDone;
}

Result<XmlTokenizer::Step> XmlTokenizer::Markup(std::size_t at, std::size_t& next) {
  const std::string_view buffer(pending_);
  const std::string_view rest = buffer.substr(at);
  constexpr std::string_view kComment = "<!--";
  constexpr std::string_view kCdata = "<![CDATA[";
  if (rest.size() < 2) return Step::kNeedMore;
  if (rest[1] == '?') return SkipUntil(at + 2, "?>", next);
  if (rest[1] == '/') return EndTag(at, next);
  if (rest[1] != '!') return StartTag(at, next);
  if (rest.starts_with(kComment)) return SkipUntil(at + kComment.size(), "-->", next);
  if (kComment.starts_with(rest) || kCdata.starts_with(rest)) return Step::kNeedMore;
  if (!rest.starts_with(kCdata)) return Error{kWorkbookBadXml};  // a document type declaration
  const std::size_t end = buffer.find("]]>", at + kCdata.size());
  if (end == std::string_view::npos) return Step::kNeedMore;
  const std::string_view content = buffer.substr(at + kCdata.size(), end - at - kCdata.size());
  if (!content.empty()) {
    if (Status status = handler_.Text(content); !status) return Error{status.message()};
  }
  next = end + 3;
  return Step::kDone;
}

Result<XmlTokenizer::Step> XmlTokenizer::StartTag(std::size_t at, std::size_t& next) {
  const std::string_view buffer(pending_);
  std::size_t i = at + 1;
  if (!IsNameStart(buffer[i])) return Error{kWorkbookBadXml};
  while (i < buffer.size() && IsNameChar(buffer[i])) ++i;
  if (i == buffer.size()) return Step::kNeedMore;
  const std::string_view name = buffer.substr(at + 1, i - at - 1);
  attributes_.list_.clear();
  bool selfClosing = false;
  for (;;) {
    const std::size_t beforeSpace = i;
    while (i < buffer.size() && IsSpace(buffer[i])) ++i;
    if (i == buffer.size()) return Step::kNeedMore;
    if (buffer[i] == '>') break;
    if (buffer[i] == '/') {
      if (i + 1 == buffer.size()) return Step::kNeedMore;
      if (buffer[i + 1] != '>') return Error{kWorkbookBadXml};
      selfClosing = true;
      ++i;
      break;
    }
    if (i == beforeSpace || !IsNameStart(buffer[i])) return Error{kWorkbookBadXml};
    const std::size_t nameStart = i;
    while (i < buffer.size() && IsNameChar(buffer[i])) ++i;
    const std::string_view attributeName = buffer.substr(nameStart, i - nameStart);
    while (i < buffer.size() && IsSpace(buffer[i])) ++i;
    if (i == buffer.size()) return Step::kNeedMore;
    if (buffer[i] != '=') return Error{kWorkbookBadXml};
    ++i;
    while (i < buffer.size() && IsSpace(buffer[i])) ++i;
    if (i == buffer.size()) return Step::kNeedMore;
    const char quote = buffer[i];
    if (quote != '"' && quote != '\'') return Error{kWorkbookBadXml};
    const std::size_t close = buffer.find(quote, i + 1);
    if (close == std::string_view::npos) return Step::kNeedMore;
    const std::string_view raw = buffer.substr(i + 1, close - i - 1);
    if (raw.find('<') != std::string_view::npos) return Error{kWorkbookBadXml};
    attributes_.list_.push_back({LocalPart(attributeName), raw});
    i = close + 1;
  }
  next = i + 1;
  if (!selfClosing) {
    if (openEnds_.size() >= kMaxDepth) return Error{kWorkbookBadXml};
    openNames_.append(name);
    openEnds_.push_back(openNames_.size());
  }
  const std::string_view local = LocalPart(name);
  if (Status status = handler_.StartElement(local, attributes_); !status) return Error{status.message()};
  if (selfClosing) {
    if (Status status = handler_.EndElement(local); !status) return Error{status.message()};
  }
  return Step::kDone;
}

Result<XmlTokenizer::Step> XmlTokenizer::EndTag(std::size_t at, std::size_t& next) {
  const std::string_view buffer(pending_);
  std::size_t i = at + 2;
  while (i < buffer.size() && IsNameChar(buffer[i])) ++i;
  const std::string_view name = buffer.substr(at + 2, i - at - 2);
  while (i < buffer.size() && IsSpace(buffer[i])) ++i;
  if (i == buffer.size()) return Step::kNeedMore;
  if (buffer[i] != '>' || openEnds_.empty()) return Error{kWorkbookBadXml};
  const std::size_t openStart = openEnds_.size() > 1 ? openEnds_[openEnds_.size() - 2] : 0;
  if (std::string_view(openNames_).substr(openStart) != name) return Error{kWorkbookBadXml};
  openNames_.resize(openStart);
  openEnds_.pop_back();
  next = i + 1;
  if (Status status = handler_.EndElement(LocalPart(name)); !status) return Error{status.message()};
  return Step::kDone;
}

}  // namespace tavir
