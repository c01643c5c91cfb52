#include "console/core/spreadsheet/number_format_tokens.h"

#include <algorithm>
#include <cctype>

namespace tavir {
namespace {

FormatToken MakeToken(FormatTokenKind kind, std::string text = {}, std::string after = {}, char letter = 0,
                      int count = 0) {
  return FormatToken{kind, std::move(text), std::move(after), letter, count};
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// The bytes of the UTF-8 character at the front of `text` (one byte for damaged sequences).
std::size_t CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

void AddLiteral(FormatSection& section, std::string_view text) {
  if (!section.tokens.empty() && section.tokens.back().kind == FormatTokenKind::kLiteral) {
    section.tokens.back().text += text;
    return;
  }
  section.tokens.push_back(MakeToken(FormatTokenKind::kLiteral, std::string(text)));
}

void AddBracket(FormatSection& section, std::string_view inside) {
  if (!inside.empty() && inside[0] == '$') {
    // "[$¥-804]": the symbol before the locale.
    AddLiteral(section, inside.substr(1, inside.find('-') == std::string_view::npos ? std::string_view::npos
                                                                                    : inside.find('-') - 1));
    return;
  }
  const char letter =
      static_cast<char>(std::tolower(static_cast<unsigned char>(inside.empty() ? 0 : inside[0])));
  const bool elapsed = (letter == 'h' || letter == 'm' || letter == 's') &&
                       std::all_of(inside.begin(), inside.end(), [letter](char c) {
                         return std::tolower(static_cast<unsigned char>(c)) == letter;
                       });
  if (elapsed) {
    section.tokens.push_back({FormatTokenKind::kElapsed, {}, {}, letter, static_cast<int>(inside.size())});
  }
  // Colours, conditions and locales change nothing in the text.
}

bool IsDateLetter(char lower) {
  return lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's';
}

// In a date section "m" is minutes right after hours or right before seconds; '.' with zeros after
// seconds is a fraction of a second; digits and the like are shown as they stand.
void ResolveDateSection(FormatSection& section) {
  std::vector<FormatToken>& tokens = section.tokens;
  const auto isTimePart = [](const FormatToken& t) {
    return t.kind == FormatTokenKind::kDatePart || t.kind == FormatTokenKind::kElapsed;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != FormatTokenKind::kDatePart || tokens[i].letter != 'm' || tokens[i].count > 2)
      continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      if (!isTimePart(tokens[j])) continue;
      minute = tokens[j].letter == 'h';
      break;
    }
    for (std::size_t j = i + 1; j < tokens.size() && !minute; ++j) {
      if (!isTimePart(tokens[j])) continue;
      minute = tokens[j].letter == 's';
      break;
    }
    if (minute) tokens[i].letter = 'M';
  }
  std::vector<FormatToken> resolved;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    FormatToken& token = tokens[i];
    if (token.kind == FormatTokenKind::kDecimalPoint && i + 1 < tokens.size() &&
        tokens[i + 1].kind == FormatTokenKind::kDigit && tokens[i + 1].text == "0") {
      int zeros = 0;
      while (i + 1 < tokens.size() && tokens[i + 1].kind == FormatTokenKind::kDigit &&
             tokens[i + 1].text == "0") {
        ++zeros;
        ++i;
      }
      resolved.push_back(MakeToken(FormatTokenKind::kSubsecond, {}, {}, 0, std::min(zeros, 3)));
      continue;
    }
    switch (token.kind) {
      case FormatTokenKind::kDigit:
      case FormatTokenKind::kComma:
      case FormatTokenKind::kPercent:
        token.kind = FormatTokenKind::kLiteral;
        break;
      case FormatTokenKind::kDecimalPoint:
        token = MakeToken(FormatTokenKind::kLiteral, ".");
        break;
      default:
        break;
    }
    resolved.push_back(std::move(token));
  }
  tokens = std::move(resolved);
}

}  // namespace

std::vector<FormatSection> ParseNumberFormat(std::string_view code) {
  std::vector<FormatSection> sections(1);
  std::size_t at = 0;
  while (at < code.size()) {
    FormatSection& section = sections.back();
    const std::string_view rest = code.substr(at);
    const char c = rest[0];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == ';') {
      sections.emplace_back();
      ++at;
    } else if (c == '"') {
      const std::size_t close = rest.find('"', 1);
      const std::size_t end = close == std::string_view::npos ? rest.size() : close;
      AddLiteral(section, rest.substr(1, end - 1));
      at += std::min(rest.size(), end + 1);
    } else if (c == '\\' || c == '!' || c == '_' || c == '*') {
      const std::size_t length = CharacterLength(rest.substr(1));
      if (c == '\\' || c == '!') AddLiteral(section, rest.substr(1, length));
      if (c == '_') AddLiteral(section, " ");  // room as wide as the character: a space
      at += 1 + length;
    } else if (c == '[') {
      const std::size_t close = rest.find(']');
      const std::size_t end = close == std::string_view::npos ? rest.size() : close;
      AddBracket(section, rest.substr(1, end - 1));
      at += std::min(rest.size(), end + 1);
    } else if (StartsWithIgnoringCase(rest, "General")) {
      section.tokens.push_back(MakeToken(FormatTokenKind::kGeneral));
      at += 7;
    } else if (StartsWithIgnoringCase(rest, "AM/PM")) {
      section.tokens.push_back(MakeToken(FormatTokenKind::kAmPm, "AM", "PM"));
      at += 5;
    } else if (StartsWithIgnoringCase(rest, "A/P")) {
      section.tokens.push_back(MakeToken(FormatTokenKind::kAmPm, "A", "P"));
      at += 3;
    } else if (rest.starts_with("上午/下午")) {
      section.tokens.push_back(MakeToken(FormatTokenKind::kAmPm, "上午", "下午"));
      at += std::string_view("上午/下午").size();
    } else if (c == '0' || c == '#' || c == '?') {
      section.tokens.push_back(MakeToken(FormatTokenKind::kDigit, std::string(1, c)));
      ++at;
    } else if (c == '.') {
      section.tokens.push_back(MakeToken(FormatTokenKind::kDecimalPoint));
      ++at;
    } else if (c == ',') {
      section.tokens.push_back(MakeToken(FormatTokenKind::kComma, ","));
      ++at;
    } else if (c == '%') {
      section.tokens.push_back(MakeToken(FormatTokenKind::kPercent));
      AddLiteral(section, "%");
      ++at;
    } else if (lower == 'e' && rest.size() > 1 && (rest[1] == '+' || rest[1] == '-')) {
      section.tokens.push_back(MakeToken(FormatTokenKind::kExponent, std::string(1, rest[1])));
      at += 2;
    } else if (c == '@') {
      section.tokens.push_back(MakeToken(FormatTokenKind::kTextValue));
      ++at;
    } else if (IsDateLetter(lower)) {
      int count = 0;
      while (at < code.size() && std::tolower(static_cast<unsigned char>(code[at])) == lower) {
        ++count;
        ++at;
      }
      section.tokens.push_back(MakeToken(FormatTokenKind::kDatePart, {}, {}, lower, count));
    } else {
      const std::size_t length = CharacterLength(rest);
      AddLiteral(section, rest.substr(0, length));
      at += length;
    }
  }
  for (FormatSection& section : sections) {
    section.isDate = std::any_of(section.tokens.begin(), section.tokens.end(), [](const FormatToken& t) {
      return t.kind == FormatTokenKind::kDatePart || t.kind == FormatTokenKind::kElapsed ||
             t.kind == FormatTokenKind::kAmPm;
    });
    if (section.isDate) ResolveDateSection(section);
  }
  return sections;
}

}  // namespace tavir
