/*
 * Draws the focus rectangle of widgets marked with SkinnedProperty as a one-pixel dotted line in
 * the skin's focus colour. The line sits inside a push button's edge or the current tab of a tab
 * bar. Every other primitive and unmarked widget goes to a base style created from the running
 * style's name.
 */
#include "skinstyle.h"

#include "skinlook.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace {

// Where a skinned control shows its focus rectangle: inside the edge of a button or of the
// current tab, elsewhere where the style asks.
QRect FocusRectOf(const QWidget* widget, const QRect& asked) {
  // Both insets are fixed pixels. A 100×30 button gets the rectangle from (3,3) to (96,26); a tab
  // bar with no current tab falls back to the style's rectangle.
  if (qobject_cast<const QPushButton*>(widget)) return widget->rect().adjusted(3, 3, -4, -4);
  if (const auto* tabs = qobject_cast<const QTabBar*>(widget); tabs && tabs->currentIndex() >= 0)
    return tabs->tabRect(tabs->currentIndex()).adjusted(5, 5, -6, -4);
  return asked;
}

}  // namespace

// The factory makes a new instance of the current style by name, so the proxy's base is a style of
// its own.
TSkinStyle::TSkinStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (element != PE_FrameFocusRect || !widget || !widget->property(SkinnedProperty).toBool()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // Saving and restoring the painter keeps the pen, brush and antialias changes from reaching
  // later drawing.
  painter->save();
  QPen dotted(QColor::fromRgb(SkinLook().FocusRect), 1, Qt::DotLine);
  painter->setPen(dotted);
  painter->setBrush(Qt::NoBrush);
  // With antialiasing off, the one-pixel dots fall on whole pixels and are not blended across two.
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->drawRect(FocusRectOf(widget, option->rect));
  painter->restore();
}
