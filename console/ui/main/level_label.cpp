#include "console/ui/main/level_label.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyleOption>

namespace tavir {
namespace {

// The laid-out texts of all level labels, which share one font: a few hundred numbers at most.
// Window thread only.
const QStaticText& LaidOut(const QString& text, const QFont& font) {
  static QFont cachedFont;
  static QHash<QString, QStaticText> texts;
  constexpr qsizetype kMostTexts = 1024;
  if (font != cachedFont || texts.size() >= kMostTexts) {
    texts.clear();
    cachedFont = font;
  }
  auto found = texts.find(text);
  if (found == texts.end()) {
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    found = texts.insert(text, laidOut);
  }
  return *found;
}

}  // namespace

LevelLabel::LevelLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().brush(backgroundRole()));
  // The style sheet's background, where one is set for the label.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

  const QStaticText& laidOut = LaidOut(text(), font());
  const QSizeF size = laidOut.size();
  QPointF at((width() - size.width()) / 2, (height() - size.height()) / 2);
  if (!(alignment() & Qt::AlignHCenter)) at.setX(0);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  painter.drawStaticText(at, laidOut);
}

}  // namespace tavir
