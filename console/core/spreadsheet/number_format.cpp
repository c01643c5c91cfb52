#include "console/core/spreadsheet/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/core/spreadsheet/cell_text.h"

namespace tavir {
namespace {

// Spreadsheet programs refuse longer codes; a longer one is damage and must not cost more work.
constexpr std::size_t kMaxCodeLength = 255;
// Digits a double holds; further ones are shown as zeros, as spreadsheet programs do.
constexpr int kSignificantDigits = 15;

bool IsDigitToken(const FormatToken& token) {
  return token.kind == FormatTokenKind::kDigit;
}

// A non-negative number times 10^shift, rounded half away from zero to `decimals` places on its 15
// significant digits (so 2.675 shows 2.68, as it does in a spreadsheet): the whole digits ("0"
// when none) and exactly `decimals` fraction digits.
struct DecimalText {
  std::string whole;
  std::string fraction;
};

DecimalText RoundDecimal(double value, int decimals, int shift) {
  std::string digits = "0";
  int point = 1;  // digits before the decimal point
  if (value != 0) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, value);
    digits.assign(1, text[0]);
    digits.append(text + 2, static_cast<std::size_t>(kSignificantDigits - 1));
    point = std::atoi(text + 2 + kSignificantDigits - 1 + 1) + 1 + shift;
  }
  const int keep = point + decimals;
  std::string kept;
  if (keep > 0) {
    kept = digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(digits.size()))));
    kept.append(static_cast<std::size_t>(keep) - kept.size(), '0');
  }
  const bool roundUp =
      keep >= 0 && keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
  if (roundUp) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++point;
    } else {
      ++kept[i - 1];
    }
  }
  DecimalText result;
  if (point > 0) {
    result.whole = kept.substr(0, static_cast<std::size_t>(point));
    result.fraction = kept.substr(static_cast<std::size_t>(point));
  } else {
    result.fraction = std::string(static_cast<std::size_t>(-point), '0') + kept;
  }
  result.whole.erase(0, std::min(result.whole.find_first_not_of('0'), result.whole.size()));
  if (result.whole.empty()) result.whole = "0";
  result.fraction.resize(static_cast<std::size_t>(decimals), '0');
  return result;
}

// Where the parts of a number section lie and what they ask for.
struct NumberLayout {
  std::size_t decimalAt;  // the decimal point, or the end of the integer part
  std::size_t exponentAt;
  std::vector<char> integerDigits;
  int fractionDigits = 0;
  int exponentDigits = 0;
  bool grouping = false;
  int thousandDivisions = 0;
  int percents = 0;
};

NumberLayout LayOut(const FormatSection& section) {
  const std::vector<FormatToken>& tokens = section.tokens;
  NumberLayout layout;
  layout.exponentAt = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == FormatTokenKind::kExponent) {
      layout.exponentAt = i;
      break;
    }
  }
  layout.decimalAt = layout.exponentAt;
  for (std::size_t i = 0; i < layout.exponentAt; ++i) {
    if (tokens[i].kind == FormatTokenKind::kDecimalPoint) {
      layout.decimalAt = i;
      break;
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const FormatToken& token = tokens[i];
    if (token.kind == FormatTokenKind::kPercent) ++layout.percents;
    if (!IsDigitToken(token)) continue;
    if (i < layout.decimalAt) layout.integerDigits.push_back(token.text[0]);
    if (i > layout.decimalAt && i < layout.exponentAt) ++layout.fractionDigits;
    if (i > layout.exponentAt) ++layout.exponentDigits;
  }
  return layout;
}

// What a comma means where it stands: grouping when digits of the integer part follow it, a
// division by 1000 right after digits, otherwise itself.
enum class CommaRole { kGrouping, kDivision, kLiteral };

CommaRole RoleOfComma(const std::vector<FormatToken>& tokens, std::size_t at, const NumberLayout& layout) {
  const auto digitBefore =
      std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(at), IsDigitToken);
  if (at < layout.decimalAt && digitBefore &&
      std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                  tokens.begin() + static_cast<std::ptrdiff_t>(layout.decimalAt), IsDigitToken)) {
    return CommaRole::kGrouping;
  }
  std::size_t i = at;
  while (i > 0 && tokens[i - 1].kind == FormatTokenKind::kComma) --i;
  return i > 0 && IsDigitToken(tokens[i - 1]) ? CommaRole::kDivision : CommaRole::kLiteral;
}

// The text of each integer placeholder, filled from the right; the leftmost takes every digit left.
std::vector<std::string> FillInteger(std::string whole, const std::vector<char>& placeholders,
                                     bool grouping) {
  std::vector<std::string> filled(placeholders.size());
  if (whole == "0") whole.clear();  // '#' shows nothing for a zero whole part, '0' shows the zero
  std::size_t taken = 0;
  int position = 0;
  const auto prepend = [&](std::string& text, char digit) {
    if (grouping && position > 0 && position % 3 == 0) text.insert(text.begin(), ',');
    text.insert(text.begin(), digit);
    ++position;
  };
  for (std::size_t p = placeholders.size(); p-- > 0;) {
    std::string& text = filled[p];
    const std::size_t want = p == 0 ? whole.size() - std::min(taken, whole.size()) : 1;
    for (std::size_t n = 0; n < want && taken < whole.size(); ++n)
      prepend(text, whole[whole.size() - 1 - taken++]);
    if (!text.empty()) continue;
    if (placeholders[p] == '0') prepend(text, '0');
    if (placeholders[p] == '?') text = " ";
  }
  return filled;
}

std::string FormatNumberSection(double value, const FormatSection& section) {
  const std::vector<FormatToken>& tokens = section.tokens;
  const NumberLayout layout = LayOut(section);
  const bool hasDigits = std::any_of(tokens.begin(), tokens.end(), IsDigitToken);
  const bool hasGeneral = std::any_of(
      tokens.begin(), tokens.end(), [](const FormatToken& t) { return t.kind == FormatTokenKind::kGeneral; });
  // A fraction ("# ?/?") is beyond this formatter; a text format ("@") shows numbers as they are.
  const bool fraction = hasDigits && std::any_of(tokens.begin(), tokens.end(), [](const FormatToken& t) {
                          return t.kind == FormatTokenKind::kLiteral && t.text.find('/') != std::string::npos;
                        });
  if (fraction) return GeneralNumberText(value);
  if (!hasDigits && !hasGeneral && std::any_of(tokens.begin(), tokens.end(), [](const FormatToken& t) {
        return t.kind == FormatTokenKind::kTextValue;
      }))
    return GeneralNumberText(value);

  std::vector<CommaRole> commaRoles(tokens.size(), CommaRole::kLiteral);
  int divisions = 0;
  bool grouping = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != FormatTokenKind::kComma) continue;
    commaRoles[i] = RoleOfComma(tokens, i, layout);
    if (commaRoles[i] == CommaRole::kDivision) ++divisions;
    if (commaRoles[i] == CommaRole::kGrouping) grouping = true;
  }
  int shift = 2 * layout.percents - 3 * divisions;
  std::string exponentText;
  DecimalText decimal;
  const bool exponent = layout.exponentAt < tokens.size();
  if (exponent) {
    const int integerCount = static_cast<int>(layout.integerDigits.size());
    const bool engineering = integerCount > 1 && layout.integerDigits.front() == '#';
    int power = 0;
    if (value != 0) {
      const int magnitude = static_cast<int>(std::floor(std::log10(value))) + shift;
      power = engineering ? magnitude - ((magnitude % integerCount) + integerCount) % integerCount
                          : magnitude - integerCount + 1;
    }
    decimal = RoundDecimal(value, layout.fractionDigits, shift - power);
    // 9.99 rounded to 10.0 needs the next power.
    const std::size_t room = static_cast<std::size_t>(std::max(integerCount, engineering ? integerCount : 1));
    if (value != 0 && decimal.whole.size() > room) {
      power += engineering ? integerCount : 1;
      decimal = RoundDecimal(value, layout.fractionDigits, shift - power);
    }
    const bool negativePower = power < 0;
    exponentText = negativePower ? "-" : tokens[layout.exponentAt].text == "+" ? "+" : "";
    std::string digits = std::to_string(std::abs(power));
    if (static_cast<int>(digits.size()) < layout.exponentDigits)
      digits.insert(0, static_cast<std::size_t>(layout.exponentDigits) - digits.size(), '0');
    exponentText = "E" + exponentText + digits;
  } else {
    decimal = RoundDecimal(value, layout.fractionDigits, shift);
  }

  const std::vector<std::string> integer = FillInteger(decimal.whole, layout.integerDigits, grouping);
  std::string text;
  std::size_t integerIndex = 0;
  int fractionIndex = 0;
  bool exponentShown = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const FormatToken& token = tokens[i];
    switch (token.kind) {
      case FormatTokenKind::kDigit:
        if (i < layout.decimalAt) {
          text += integer[integerIndex++];
        } else if (i < layout.exponentAt) {
          const std::size_t f = static_cast<std::size_t>(fractionIndex++);
          const bool trailingZero = decimal.fraction.find_first_not_of('0', f) == std::string::npos;
          if (token.text == "0" || !trailingZero) {
            text += decimal.fraction[f];
          } else if (token.text == "?") {
            text += ' ';
          }
        } else if (!exponentShown) {
          text += exponentText.substr(1);  // the sign and digits, after the 'E' below
          exponentShown = true;
        }
        break;
      case FormatTokenKind::kDecimalPoint:
        text += '.';
        break;
      case FormatTokenKind::kExponent:
        text += 'E';
        if (layout.exponentDigits == 0) {
          text += exponentText.substr(1);
          exponentShown = true;
        }
        break;
      case FormatTokenKind::kComma:
        if (commaRoles[i] == CommaRole::kLiteral) text += ',';
        break;
      case FormatTokenKind::kGeneral:
        text += GeneralNumberText(value * std::pow(10.0, shift));
        break;
      case FormatTokenKind::kLiteral:
        text += token.text;
        break;
      default:
        break;
    }
  }
  return text;
}

}  // namespace

NumberFormat::NumberFormat(std::string_view code) {
  // "General" alone, the format of most cells, needs no parsing.
  general_ = code.empty() || code.size() > kMaxCodeLength || code == "General" || code == "general" ||
             code == "GENERAL";
  if (!general_) sections_ = ParseNumberFormat(code);
}

std::string NumberFormat::Format(double value, DateSystem dates) const {
  if (general_ || !std::isfinite(value)) return GeneralNumberText(value);
  // Positive;negative;zero: the negative section shows the number without its sign.
  std::size_t chosen = 0;
  if (value < 0 && sections_.size() >= 2) {
    chosen = 1;
  } else if (value == 0 && sections_.size() >= 3) {
    chosen = 2;
  }
  const FormatSection& section = sections_[chosen];
  const bool sign = value < 0 && chosen == 0;
  if (section.isDate) return sign ? "########" : FormatDateTime(std::fabs(value), section, dates);
  const std::string text = FormatNumberSection(std::fabs(value), section);
  return sign ? "-" + text : text;
}

std::string FormatNumber(double value, std::string_view code, DateSystem dates) {
  return NumberFormat(code).Format(value, dates);
}

}  // namespace tavir
