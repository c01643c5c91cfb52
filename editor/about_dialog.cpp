#include "editor/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "editor/editor_texts.h"
#include "ui_common/qt_text.h"

// The resources live in a static library; without an explicit init the linker may drop them.
static void InitFixwrightResources() {
  Q_INIT_RESOURCE(fixwright);
}

namespace tavir {

QIcon FixwrightIcon() {
  static const bool initialised = (InitFixwrightResources(), true);
  (void)initialised;
  // Drawn here rather than left to Qt's SVG icon plug-in, which may be missing at run time.
  QSvgRenderer renderer(QStringLiteral(":/fixwright/fixwright.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QtText(kAboutCaption));
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("aboutIcon"));
  picture->setPixmap(FixwrightIcon().pixmap(48, 48));
  auto* text = new QLabel(QtText(kAboutText));
  text->setObjectName(QStringLiteral("aboutText"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText(QtText(kOkText));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addSpacing(12);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tavir
