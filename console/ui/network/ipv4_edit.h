#pragma once

#include <QLineEdit>
#include <cstdint>
#include <optional>

namespace tavir {

// A line edit that takes only dotted IPv4 addresses (four numbers 0..255).
class Ipv4Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Ipv4Edit(QWidget* parent = nullptr);

  void SetAddress(std::uint32_t address);
  // The address typed, when it is a whole one.
  std::optional<std::uint32_t> Address() const;
};

}  // namespace tavir
