#include "skinstyle.h"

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
  if (qobject_cast<const QPushButton*>(widget)) return widget->rect().adjusted(3, 3, -4, -4);
  if (const auto* tabs = qobject_cast<const QTabBar*>(widget); tabs && tabs->currentIndex() >= 0)
    return tabs->tabRect(tabs->currentIndex()).adjusted(5, 5, -6, -4);
  return asked;
}

// The extents the style `base` gives the parts that the skin's style sheet draws: a scroll bar's
// breadth; with the tabs on top, the width and height a tab adds to its text, and where the pages
// sit, inside the tab widget's edges and below its tab bar.
struct TNativeExtents {
  int ScrollBarExtent;
  int TabAddsWidth, TabAddsHeight;
  int PagesLeft, PagesTop, PagesRight, PagesBottom;
};

TNativeExtents NativeExtentsOf(const QStyle& base) {
  // A tab of text alone measures its text plus what the style adds around it.
  QStyleOptionTab tab;
  tab.shape = QTabBar::RoundedNorth;
  const QSize spaces(base.pixelMetric(QStyle::PM_TabBarTabHSpace, &tab),
                     base.pixelMetric(QStyle::PM_TabBarTabVSpace, &tab));
  const QSize around = base.sizeFromContents(QStyle::CT_TabBarTab, &tab, spaces);

  // The pages of a tab widget with its tabs on top, within the widget and below the tab bar.
  QStyleOptionTabWidgetFrame frame;
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = base.pixelMetric(QStyle::PM_DefaultFrameWidth);
  frame.rect = QRect(0, 0, 400, 300);
  frame.tabBarSize = QSize(100, 30);
  const QRect pages = base.subElementRect(QStyle::SE_TabWidgetTabContents, &frame);

  return {base.pixelMetric(QStyle::PM_ScrollBarExtent),
          around.width(),
          around.height(),
          pages.left(),
          pages.top() - frame.tabBarSize.height(),
          frame.rect.right() - pages.right(),
          frame.rect.bottom() - pages.bottom()};
}

}  // namespace

TSkinStyle::TSkinStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (element != PE_FrameFocusRect || !widget || !widget->property(SkinnedProperty).toBool()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  painter->save();
  QPen dotted(QColor(0x1c, 0x38, 0x5c), 1, Qt::DotLine);
  painter->setPen(dotted);
  painter->setBrush(Qt::NoBrush);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->drawRect(FocusRectOf(widget, option->rect));
  painter->restore();
}

const TSkinMetrics& SkinMetrics() {
  static const TSkinMetrics metrics{
      28,
      4,
      27,
      19,
      3,
      qRgb(0x4f, 0x84, 0xc4),
      qRgb(0x2a, 0x58, 0x92),
      qRgb(0xa9, 0xb8, 0xcb),
      qRgb(0x8b, 0x9c, 0xb3),
      qRgb(0x1c, 0x38, 0x5c),
      qRgb(0xff, 0xff, 0xff),
      qRgb(0xee, 0xf2, 0xf7),
      qRgba(0xff, 0xff, 0xff, 0x48),
      qRgba(0x00, 0x10, 0x30, 0x50),
      qRgb(0xd8, 0x44, 0x38),
  };
  return metrics;
}

QString SkinStyleSheet(const QStyle& base) {
  // A light steel-blue look: gradient faces, thin blue-grey outlines, a darker blue for focus and
  // for the default button. Rules for sub-controls keep the extents of the style beneath (scroll
  // bar breadth, tab sizes, the pages' insets), so that tabs, pages and viewports keep their size
  // and place.
  const TNativeExtents native = NativeExtentsOf(base);
  // A tab is its text, its padding, a 1 px border and a margin of 2 px above and -1 px right.
  const int tabAcross = qMax(0, native.TabAddsWidth - 1);
  const int tabDown = qMax(0, native.TabAddsHeight - 4);
  // The pane's 1 px border overlaps the tabs' bottom edge by 1 px; the pages sit inside its
  // padding.
  const int paneShift = qMin(0, native.PagesTop) - 1;
  const auto px = [](int n) { return QString::number(n) + QStringLiteral("px"); };
  return QStringLiteral(R"(
QPushButton[skinned="true"] {
  border: 1px solid #8497b0; border-radius: 3px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #ffffff, stop:0.48 #f0f3f8, stop:0.52 #e4eaf2, stop:1 #d7e0eb);
}
QPushButton[skinned="true"]:hover {
  border-color: #4f80bd;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #ffffff, stop:0.48 #e9f1fb, stop:0.52 #dae7f7, stop:1 #cadcf3);
}
QPushButton[skinned="true"]:pressed {
  border-color: #2f6db5;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c3d4ea, stop:1 #dfe8f4);
}
QPushButton[skinned="true"]:default { border-color: #2f6db5; }
QPushButton[skinned="true"]:disabled {
  color: #8c98a8; border-color: #b7c2cf; background: #eef1f5;
}

QLineEdit[skinned="true"], QPlainTextEdit[skinned="true"], QTextEdit[skinned="true"] {
  border: 1px solid #8aa0bb; border-radius: 2px; background: #ffffff;
  selection-background-color: #2f6db5; selection-color: #ffffff;
}
QLineEdit[skinned="true"]:hover, QPlainTextEdit[skinned="true"]:hover,
QTextEdit[skinned="true"]:hover { border-color: #5b8ac4; }
QLineEdit[skinned="true"]:focus, QPlainTextEdit[skinned="true"]:focus,
QTextEdit[skinned="true"]:focus { border-color: #2f6db5; }
QLineEdit[skinned="true"]:read-only { background: #f7f9fc; }

QScrollBar[skinned="true"] { background: #edf1f6; border: none; margin: 0; }
QScrollBar[skinned="true"]:vertical { width: %10; border-left: 1px solid #d6dee8; }
QScrollBar[skinned="true"]:horizontal { height: %10; border-top: 1px solid #d6dee8; }
QScrollBar[skinned="true"]::handle {
  border: 1px solid #93a8c2; border-radius: 4px;
}
QScrollBar[skinned="true"]::handle:vertical {
  min-height: 24px; margin: 2px 2px 2px 1px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #d3deec, stop:1 #b2c4da);
}
QScrollBar[skinned="true"]::handle:horizontal {
  min-width: 24px; margin: 1px 2px 2px 2px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d3deec, stop:1 #b2c4da);
}
QScrollBar[skinned="true"]::handle:hover { border-color: #5b8ac4; }
QScrollBar[skinned="true"]::handle:vertical:hover {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #c4d7ef, stop:1 #9fbbde);
}
QScrollBar[skinned="true"]::handle:horizontal:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c4d7ef, stop:1 #9fbbde);
}
QScrollBar[skinned="true"]::add-line, QScrollBar[skinned="true"]::sub-line {
  width: 0; height: 0; border: none; background: none;
}
QScrollBar[skinned="true"]::add-page, QScrollBar[skinned="true"]::sub-page { background: none; }

QGroupBox[skinned="true"] {
  border: 1px solid #a9b9cc; border-radius: 4px; margin: 0;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfe, stop:1 #edf2f8);
}

QTabWidget[skinned="true"]::pane {
  border: 1px solid #8aa0bb; padding: %1 %2 %3 %4; top: %5; background: #f6f8fb;
}
QTabBar[skinned="true"]::tab {
  border: 1px solid #8aa0bb; border-top-left-radius: 4px; border-top-right-radius: 4px;
  padding: %6 %7 %8 %9; margin-top: 2px; margin-right: -1px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, stop:1 #d9e2ed);
}
QTabBar[skinned="true"]::tab:hover:!selected {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe7f6);
}
QTabBar[skinned="true"]::tab:selected {
  margin-top: 0; border-bottom-color: #f6f8fb; background: #f6f8fb;
  border-top: 2px solid #2f6db5;
}

QStatusBar[skinned="true"] {
  border-top: 1px solid #9fb0c6;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f1f4f8, stop:1 #d9e1eb);
}
QStatusBar[skinned="true"]::item { border: none; }

QMenu[skinned="true"] { background: #fbfcfe; border: 1px solid #7f95b0; padding: 2px; }
QMenu[skinned="true"]::item { padding: 4px 24px 4px 20px; background: transparent; }
QMenu[skinned="true"]::item:selected { background: #2f6db5; color: #ffffff; }
QMenu[skinned="true"]::item:disabled { color: #9aa6b5; }
QMenu[skinned="true"]::separator { height: 1px; background: #c9d3df; margin: 3px 6px; }
)")
      .arg(px(qMax(0, native.PagesTop)), px(native.PagesRight - 1), px(native.PagesBottom - 1),
           px(native.PagesLeft - 1), px(paneShift), px(tabDown / 2), px(tabAcross / 2),
           px(tabDown - tabDown / 2), px(tabAcross - tabAcross / 2), px(native.ScrollBarExtent));
}
