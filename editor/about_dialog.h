#pragma once

#include <QDialog>
#include <QIcon>

namespace tavir {

// The program's icon, drawn from its SVG at the usual sizes.
QIcon FixwrightIcon();

// "关于 Fixwright": the program icon, the version text and an OK button.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace tavir
