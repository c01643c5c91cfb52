#pragma once

// Form input as an operator gives it, for the dialog tests: clicks, text typed over a field, and
// text an input method commits.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace tavir::testing {

// Clicks 8 px in from the left, halfway down: on the box of a check box or radio button (a wide one
// takes clicks on its box and text only), and inside any button.
inline void ClickAtLeft(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
}

// Replaces the field's text with `text`, typed key by key.
inline void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Replaces the field's text with `text` as an input method hands it over: Chinese arrives as
// committed text, not as key presses.
inline void CommitInto(QLineEdit* edit, const QString& text) {
  TypeInto(edit, QString());
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(edit, &event);
}

}  // namespace tavir::testing
