#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavir {

// Texts cross between the core (UTF-8) and Qt (UTF-16) through these two.
inline QString QtText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string Utf8Text(const QString& text) {
  return text.toStdString();
}

}  // namespace tavir
