/*
 * Builds the skin's style sheet over a given style. NativeExtentsOf asks that style for the
 * scroll-bar breadth, the space a tab adds to its text and the tab pages' insets. SkinStyleSheet
 * turns these into paddings and offsets for the sheet's own borders and margins, so that tabs,
 * pages and scroll bars keep the size they had. FilledIn then puts those sizes and the colours of
 * SkinLook into the sheet's "@Name@" placeholders. SkinLook hands out one shared look, built on
 * first use.
 */
#include "skinlook.h"

#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

#include <initializer_list>
#include <utility>

namespace {

// The extents the style `base` gives the parts that the skin's style sheet draws: a scroll bar's
// breadth; with the tabs on top, the width and height a tab adds to its text, and where the pages
// sit, inside the tab widget's edges and below its tab bar.
struct TNativeExtents {
  // Breadth in pixels; the sheet uses it as a vertical bar's width and as a horizontal bar's
  // height.
  int ScrollBarExtent;
  // Pixels that the style adds around a tab's text, spacing included, across and down.
  int TabAddsWidth, TabAddsHeight;
  // Insets of the pages from the tab widget's left, right and bottom edges; the top inset is
  // measured from the tab bar's bottom, not from the widget's top.
  int PagesLeft, PagesTop, PagesRight, PagesBottom;
};

// Measures with fixed sample options rather than live widgets, so the result depends only on
// `base`.
TNativeExtents NativeExtentsOf(const QStyle& base) {
  // A tab of text alone measures its text plus what the style adds around it.
  QStyleOptionTab tab;
  tab.shape = QTabBar::RoundedNorth;
  // The tab's contents are given as the style's own spacing metrics, so the size returned is that
  // spacing plus whatever the style adds for a tab's frame.
  const QSize spaces(base.pixelMetric(QStyle::PM_TabBarTabHSpace, &tab),
                     base.pixelMetric(QStyle::PM_TabBarTabVSpace, &tab));
  // The size returned is the full extra a tab needs beyond its text, split later into the sheet's
  // padding.
  const QSize around = base.sizeFromContents(QStyle::CT_TabBarTab, &tab, spaces);

  // The pages of a tab widget with its tabs on top, within the widget and below the tab bar.
  QStyleOptionTabWidgetFrame frame;
  frame.shape = QTabBar::RoundedNorth;
  // Gives the sample frame the style's usual frame width, so the content rectangle is inset as a
  // real tab widget's would be.
  frame.lineWidth = base.pixelMetric(QStyle::PM_DefaultFrameWidth);
  // The sizes of the rectangle and the tab bar are only samples. The insets are read as
  // differences from their edges, so other sample sizes should give the same insets.
  frame.rect = QRect(0, 0, 400, 300);
  frame.tabBarSize = QSize(100, 30);
  // The rectangle where a tab widget with its tabs on top places its pages.
  const QRect pages = base.subElementRect(QStyle::SE_TabWidgetTabContents, &frame);

  // QRect::right() and bottom() are inclusive (399 and 299 here). If the pages end at x 397,
  // PagesRight is 2; if they start at y 32 under the 30 px bar, PagesTop is 2.
  return {base.pixelMetric(QStyle::PM_ScrollBarExtent),
          around.width(),
          around.height(),
          pages.left(),
          pages.top() - frame.tabBarSize.height(),
          frame.rect.right() - pages.right(),
          frame.rect.bottom() - pages.bottom()};
}

// The text of SHEET with each "@Name@" of VALUES replaced by its value.
// FilledIn("a { top: @Top@; }", {{"Top", "2px"}}) == "a { top: 2px; }".
QString FilledIn(QString sheet, std::initializer_list<std::pair<const char*, QString>> values) {
  // Every occurrence of each placeholder is replaced, in list order. A placeholder with no entry
  // stays in the text as it is, and an entry with no placeholder changes nothing.
  for (const auto& [name, value] : values)
    sheet.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), value);
  // The sheet was taken by value, so the caller's string is left unchanged.
  return sheet;
}

}  // namespace

// All callers get the same TSkinLook, holding the default values of its members.
const TSkinLook& SkinLook() {
  // A function-local static is built once, on the first call; C++11 makes that first construction
  // thread-safe.
  static const TSkinLook look;
  return look;
}

// The sheet depends only on `base` and the compiled look, so two calls with the same style give
// the same text.
QString SkinStyleSheet(const QStyle& base) {
  // A light steel-blue look: gradient faces, thin blue-grey outlines, a darker blue for focus and
  // for the default button. Rules for sub-controls keep the extents of the style beneath (scroll
  // bar breadth, tab sizes, the pages' insets), so that tabs, pages and viewports keep their size
  // and place.
  const TNativeExtents native = NativeExtentsOf(base);
  // A tab is its text, its padding, a 1 px border and a margin of 2 px above and -1 px right.
  const int tabAcross = qMax(0, native.TabAddsWidth - 1);
  // The tab's 1 px left and right borders and its -1 px right margin add 1 px across; the top and
  // bottom borders and the 2 px top margin add 4 down. The padding is therefore what the style
  // adds minus 1 across and minus 4 down, never below 0. Adds of 13 by 11 give 12 by 7, which are
  // split 6 and 6 left and right, 3 above and 4 below.
  const int tabDown = qMax(0, native.TabAddsHeight - 4);
  // The pane's 1 px border overlaps the tabs' bottom edge by 1 px; the pages sit inside its
  // padding.
  const int paneShift = qMin(0, native.PagesTop) - 1;
  // Turns a count into a CSS length: 5 gives "5px", -4 gives "-4px".
  const auto px = [](int n) { return QString::number(n) + QStringLiteral("px"); };
  // Read once here so that every colour below comes from the same look.
  const TSkinLook& look = SkinLook();
  // QColor::name() gives "#rrggbb", so any alpha in the colour does not reach the sheet.
  const auto colour = [](QRgb rgb) { return QColor(rgb).name(); };
  // Pane right, bottom and left take the inset minus the pane's 1 px border. Pane top takes
  // PagesTop if it is positive, else 0. The pane's shift is any negative PagesTop minus 1 for the
  // overlap. For PagesTop 2 the pane gets 2px padding and top -1px; for PagesTop -3 it gets 0px
  // and -4px. The odd half of a tab's padding goes to the left and the bottom.
  return FilledIn(QStringLiteral(R"(
QPushButton[skinned="true"] {
  border: 1px solid @ButtonBorder@; border-radius: 3px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 @ButtonFaceTop@, stop:0.48 @ButtonFaceAboveMiddle@, stop:0.52 @ButtonFaceBelowMiddle@, stop:1 @ButtonFaceBottom@);
}
QPushButton[skinned="true"]:hover {
  border-color: @ButtonHoverBorder@;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 @ButtonHoverFaceTop@, stop:0.48 @ButtonHoverFaceAboveMiddle@, stop:0.52 @ButtonHoverFaceBelowMiddle@, stop:1 @ButtonHoverFaceBottom@);
}
QPushButton[skinned="true"]:pressed {
  border-color: @Accent@;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ButtonPressedFaceTop@, stop:1 @ButtonPressedFaceBottom@);
}
QPushButton[skinned="true"]:default { border-color: @Accent@; }
QPushButton[skinned="true"]:disabled {
  color: @ButtonDisabledText@; border-color: @ButtonDisabledBorder@; background: @ButtonDisabledFace@;
}

QLineEdit[skinned="true"], QPlainTextEdit[skinned="true"], QTextEdit[skinned="true"] {
  border: 1px solid @FieldBorder@; border-radius: 2px; background: @Field@;
  selection-background-color: @Accent@; selection-color: @AccentText@;
}
QLineEdit[skinned="true"]:hover, QPlainTextEdit[skinned="true"]:hover,
QTextEdit[skinned="true"]:hover { border-color: @FieldHoverBorder@; }
QLineEdit[skinned="true"]:focus, QPlainTextEdit[skinned="true"]:focus,
QTextEdit[skinned="true"]:focus { border-color: @Accent@; }
QLineEdit[skinned="true"]:read-only { background: @ReadOnlyField@; }

QScrollBar[skinned="true"] { background: @ScrollBarGroove@; border: none; margin: 0; }
QScrollBar[skinned="true"]:vertical { width: @ScrollBarExtent@; border-left: 1px solid @ScrollBarEdge@; }
QScrollBar[skinned="true"]:horizontal { height: @ScrollBarExtent@; border-top: 1px solid @ScrollBarEdge@; }
QScrollBar[skinned="true"]::handle {
  border: 1px solid @ScrollHandleBorder@; border-radius: 4px;
}
QScrollBar[skinned="true"]::handle:vertical {
  min-height: 24px; margin: 2px 2px 2px 1px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @ScrollHandleLight@, stop:1 @ScrollHandleDark@);
}
QScrollBar[skinned="true"]::handle:horizontal {
  min-width: 24px; margin: 1px 2px 2px 2px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ScrollHandleLight@, stop:1 @ScrollHandleDark@);
}
QScrollBar[skinned="true"]::handle:hover { border-color: @FieldHoverBorder@; }
QScrollBar[skinned="true"]::handle:vertical:hover {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @ScrollHandleHoverLight@, stop:1 @ScrollHandleHoverDark@);
}
QScrollBar[skinned="true"]::handle:horizontal:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ScrollHandleHoverLight@, stop:1 @ScrollHandleHoverDark@);
}
QScrollBar[skinned="true"]::add-line, QScrollBar[skinned="true"]::sub-line {
  width: 0; height: 0; border: none; background: none;
}
QScrollBar[skinned="true"]::add-page, QScrollBar[skinned="true"]::sub-page { background: none; }

QGroupBox[skinned="true"] {
  border: 1px solid @GroupBoxBorder@; border-radius: 4px; margin: 0;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @Surface@, stop:1 @GroupBoxBottom@);
}

QTabWidget[skinned="true"]::pane {
  border: 1px solid @FieldBorder@; padding: @PaneTop@ @PaneRight@ @PaneBottom@ @PaneLeft@; top: @PaneShift@; background: @Page@;
}
QTabBar[skinned="true"]::tab {
  border: 1px solid @FieldBorder@; border-top-left-radius: 4px; border-top-right-radius: 4px;
  padding: @TabTop@ @TabRight@ @TabBottom@ @TabLeft@; margin-top: 2px; margin-right: -1px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @TabFaceTop@, stop:1 @TabFaceBottom@);
}
QTabBar[skinned="true"]::tab:hover:!selected {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @TabHoverFaceTop@, stop:1 @TabHoverFaceBottom@);
}
QTabBar[skinned="true"]::tab:selected {
  margin-top: 0; border-bottom-color: @Page@; background: @Page@;
  border-top: 2px solid @Accent@;
}

QStatusBar[skinned="true"] {
  border-top: 1px solid @StatusBarEdge@;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @StatusBarTop@, stop:1 @StatusBarBottom@);
}
QStatusBar[skinned="true"]::item { border: none; }

QMenu[skinned="true"] { background: @Surface@; border: 1px solid @MenuBorder@; padding: 2px; }
QMenu[skinned="true"]::item { padding: 4px 24px 4px 20px; background: transparent; }
QMenu[skinned="true"]::item:selected { background: @Accent@; color: @AccentText@; }
QMenu[skinned="true"]::item:disabled { color: @MenuDisabledText@; }
QMenu[skinned="true"]::separator { height: 1px; background: @MenuSeparator@; margin: 3px 6px; }
)"),
                  {{"ScrollBarExtent", px(native.ScrollBarExtent)},
                   {"PaneTop", px(qMax(0, native.PagesTop))},
                   {"PaneRight", px(native.PagesRight - 1)},
                   {"PaneBottom", px(native.PagesBottom - 1)},
                   {"PaneLeft", px(native.PagesLeft - 1)},
                   {"PaneShift", px(paneShift)},
                   {"TabTop", px(tabDown / 2)},
                   {"TabRight", px(tabAcross / 2)},
                   {"TabBottom", px(tabDown - tabDown / 2)},
                   {"TabLeft", px(tabAcross - tabAcross / 2)},
                   {"ButtonBorder", colour(look.ButtonBorder)},
                   {"ButtonFaceTop", colour(look.ButtonFaceTop)},
                   {"ButtonFaceAboveMiddle", colour(look.ButtonFaceAboveMiddle)},
                   {"ButtonFaceBelowMiddle", colour(look.ButtonFaceBelowMiddle)},
                   {"ButtonFaceBottom", colour(look.ButtonFaceBottom)},
                   {"ButtonHoverBorder", colour(look.ButtonHoverBorder)},
                   {"ButtonHoverFaceTop", colour(look.ButtonHoverFaceTop)},
                   {"ButtonHoverFaceAboveMiddle", colour(look.ButtonHoverFaceAboveMiddle)},
                   {"ButtonHoverFaceBelowMiddle", colour(look.ButtonHoverFaceBelowMiddle)},
                   {"ButtonHoverFaceBottom", colour(look.ButtonHoverFaceBottom)},
                   {"ButtonPressedFaceTop", colour(look.ButtonPressedFaceTop)},
                   {"ButtonPressedFaceBottom", colour(look.ButtonPressedFaceBottom)},
                   {"ButtonDisabledText", colour(look.ButtonDisabledText)},
                   {"ButtonDisabledBorder", colour(look.ButtonDisabledBorder)},
                   {"ButtonDisabledFace", colour(look.ButtonDisabledFace)},
                   {"Field", colour(look.Field)},
                   {"ReadOnlyField", colour(look.ReadOnlyField)},
                   {"GroupBoxBorder", colour(look.GroupBoxBorder)},
                   {"GroupBoxBottom", colour(look.GroupBoxBottom)},
                   {"TabFaceTop", colour(look.TabFaceTop)},
                   {"TabFaceBottom", colour(look.TabFaceBottom)},
                   {"TabHoverFaceTop", colour(look.TabHoverFaceTop)},
                   {"TabHoverFaceBottom", colour(look.TabHoverFaceBottom)},
                   {"StatusBarEdge", colour(look.StatusBarEdge)},
                   {"StatusBarTop", colour(look.StatusBarTop)},
                   {"StatusBarBottom", colour(look.StatusBarBottom)},
                   {"MenuBorder", colour(look.MenuBorder)},
                   {"MenuDisabledText", colour(look.MenuDisabledText)},
                   {"MenuSeparator", colour(look.MenuSeparator)},
                   {"ScrollBarGroove", colour(look.ScrollBarGroove)},
                   {"ScrollHandleBorder", colour(look.ScrollHandleBorder)},
                   {"Accent", colour(look.Accent)},
                   {"AccentText", colour(look.AccentText)},
                   {"FieldBorder", colour(look.FieldBorder)},
                   {"FieldHoverBorder", colour(look.FieldHoverBorder)},
                   {"Page", colour(look.Page)},
                   {"Surface", colour(look.Surface)},
                   {"ScrollBarEdge", colour(look.ScrollBarEdge)},
                   {"ScrollHandleLight", colour(look.ScrollHandleLight)},
                   {"ScrollHandleDark", colour(look.ScrollHandleDark)},
                   {"ScrollHandleHoverLight", colour(look.ScrollHandleHoverLight)},
                   {"ScrollHandleHoverDark", colour(look.ScrollHandleHoverDark)}});
}
