#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavir {

// The attributes of one start tag, valid during the handler's call only.
class XmlAttributes {
 public:
  // The raw value (entities not decoded) of the attribute with this local name; empty when absent.
  std::string_view Raw(std::string_view localName) const;
  bool Has(std::string_view localName) const;
  // The value with its character references decoded.
  std::string Value(std::string_view localName) const;

 private:
  friend class XmlTokenizer;
  struct Attribute {
    std::string_view localName;
    std::string_view raw;
  };
  std::vector<Attribute> list_;
};

// Receives the elements and texts of a document as the tokenizer finds them.
class XmlTokenHandler {
 public:
  virtual ~XmlTokenHandler() = default;
  // Names are local (the prefix of "x:row" dropped). A self-closing tag is a start and an end.
  virtual Status StartElement(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual Status EndElement(std::string_view name) = 0;
  // Character data with references decoded, possibly in several pieces per text.
  virtual Status Text(std::string_view text) = 0;
};

// A streaming XML tokenizer for the parts of a workbook: fed the part in pieces as they are inflated,
// it keeps only the unfinished tag (at most a fixed size) and the names of the open elements (at
// most a fixed depth), so memory does not grow with the document. It checks what the parts need:
// tags closed in order, well-formed tags, a document not cut short. Document type declarations are
// refused (no entity definitions, no expansion); UTF-8 only.
class XmlTokenizer {
 public:
  explicit XmlTokenizer(XmlTokenHandler& handler) : handler_(handler) {}

  Status Feed(std::string_view piece);
  // After the last piece: the document must have ended with its elements closed.
  Status Finish();

  // Largest single tag, comment or CDATA section; elements nested deeper than this many levels.
  static constexpr std::size_t kMaxMarkupBytes = 1u << 20;
  static constexpr std::size_t kMaxDepth = 64;

 private:
  enum class Step { kDone, kNeedMore };
  Status Process(bool final);
  Status DeliverText(std::string_view raw);
  // Reads the markup starting at pending_[at] ('<'); kNeedMore when it continues past the buffer.
  Result<Step> Markup(std::size_t at, std::size_t& next);
  Result<Step> StartTag(std::size_t at, std::size_t& next);
  Result<Step> EndTag(std::size_t at, std::size_t& next);
  Result<Step> SkipUntil(std::size_t from, std::string_view terminator, std::size_t& next);

  XmlTokenHandler& handler_;
  std::string pending_;
  bool bomSkipped_ = false;
  bool started_ = false;
  // Qualified names of the open elements, end to end, and where each ends.
  std::string openNames_;
  std::vector<std::size_t> openEnds_;
  XmlAttributes attributes_;
  std::string decoded_;
};

// Appends `raw` to `out` with the predefined and numeric character references decoded; unknown
// references stay as written.
void AppendDecodedXml(std::string_view raw, std::string& out);

}  // namespace tavir
