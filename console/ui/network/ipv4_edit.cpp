#include "console/ui/network/ipv4_edit.h"

#include <QRegularExpressionValidator>

#include "console/core/network/net_adapter.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// Each part is 0..255; partial input stays possible while typing.
constexpr char kAddressPattern[] =
    R"(^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){0,3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)?$)";

}  // namespace

Ipv4Edit::Ipv4Edit(QWidget* parent) : QLineEdit(parent) {
  setValidator(
      new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kAddressPattern)), this));
  setMaxLength(15);
}

void Ipv4Edit::SetAddress(std::uint32_t address) {
  setText(QtText(DottedAddress(address)));
}

std::optional<std::uint32_t> Ipv4Edit::Address() const {
  return ParseDottedAddress(Utf8Text(text()));
}

}  // namespace tavir
