// The streaming XML tokenizer under the workbook readers: what it hands on, whatever the pieces the
// document arrives in, and what it refuses.

#include "console/core/spreadsheet/xml_tokenizer.h"

#include <gtest/gtest.h>

#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

// Writes every event as text: "<name a=value>", "</name>", and the texts as they come, joined.
class Transcript : public XmlTokenHandler {
 public:
  Status StartElement(std::string_view name, const XmlAttributes& attributes) override {
    text += "<" + std::string(name);
    for (const char* attribute : {"r", "t", "Target"}) {
      if (attributes.Has(attribute)) text += std::string(" ") + attribute + "=" + attributes.Value(attribute);
    }
    text += ">";
    return Status::Ok();
  }
  Status EndElement(std::string_view name) override {
    text += "</" + std::string(name) + ">";
    return Status::Ok();
  }
  Status Text(std::string_view piece) override {
    text += piece;
    return Status::Ok();
  }
  std::string text;
};

// The transcript of `xml` fed in pieces of `piece` bytes, or the refusal.
std::string Tokenize(std::string_view xml, std::size_t piece) {
  Transcript transcript;
  XmlTokenizer tokenizer(transcript);
  for (std::size_t at = 0; at < xml.size(); at += piece) {
    if (Status status = tokenizer.Feed(xml.substr(at, piece)); !status) return "refused: " + status.message();
  }
  if (Status status = tokenizer.Finish(); !status) return "refused: " + status.message();
  return transcript.text;
}

TEST(XmlTokenizer, HandsOnElementsAttributesAndDecodedTextsInAnyPieces) {
  const struct {
    const char* xml;
    const char* transcript;
  } cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a><b r='1' t=\"s\"/>x</a>", "<a><b r=1 t=s></b>x</a>"},
      {"<x:row xmlns:x=\"ns\" x:r=\"7\"><x:c>1</x:c></x:row>", "<row r=7><c>1</c></row>"},
      {"<t>&lt;&amp;&gt;&quot;&apos;&#65;&#x4E2D;&bogus;&</t>", "<t><&>\"'A中&bogus;&</t>"},
      {"<r Target=\"a&amp;b\"/>", "<r Target=a&b></r>"},
      {"<t><!-- <c>not</c> --><![CDATA[<raw> &amp;]]></t>", "<t><raw> &amp;</t>"},
      {"<t xml:space=\"preserve\">  two  words </t>\n", "<t>  two  words </t>\n"},
  };
  for (const auto& c : cases) {
    const std::string xml = c.xml;
    for (std::size_t piece : {xml.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(Tokenize(xml, piece), c.transcript) << xml << " in pieces of " << piece;
    }
  }
}

TEST(XmlTokenizer, RefusesMalformedCutAndHostileDocuments) {
  const std::string deep = [] {
    std::string xml;
    for (std::size_t i = 0; i <= XmlTokenizer::kMaxDepth; ++i) xml += "<a>";
    return xml;
  }();
  const struct {
    std::string xml;
    const char* reason;
  } cases[] = {
      {"<a><b></a></b>", kWorkbookBadXml},
      {"<a></a></a>", kWorkbookBadXml},
      {"<a b=\"1\"c=\"2\"/>", kWorkbookBadXml},
      {"<a b=1/>", kWorkbookBadXml},
      {"<a b=\"<\"/>", kWorkbookBadXml},
      {"< a/>", kWorkbookBadXml},
      {"<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>", kWorkbookBadXml},
      {"\xFF\xFE<a/>", kWorkbookBadXml},
      {std::string("\xEF\xBB\xBF\0<a/>", 8), kWorkbookBadXml},
      {deep, kWorkbookBadXml},
      {"<a b=\"" + std::string(XmlTokenizer::kMaxMarkupBytes + 1, 'x'), kWorkbookBadXml},
      {"<a><b>text</b>", kWorkbookCut},
      {"<a><b", kWorkbookCut},
      {"<a><!-- open", kWorkbookCut},
  };
  for (const auto& c : cases) {
    // Small pieces make a long tag be scanned again with every piece; the long one gets larger ones.
    for (std::size_t piece : {c.xml.size(), c.xml.size() < 1000 ? std::size_t{3} : std::size_t{65536}}) {
      EXPECT_EQ(Tokenize(c.xml, piece), std::string("refused: ") + c.reason) << c.xml.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace tavir
