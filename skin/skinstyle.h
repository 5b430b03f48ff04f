// The one skin of the program, compiled in: the colours and metrics of the frame and title bar,
// and the style sheet for the kinds of controls that the skin draws. Nothing is read from disk.
#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QString>

// Colours and sizes of the frame and title bar that TSkinFrame paints.
struct TSkinMetrics {
  int TitleHeight;         // height of the title bar, which spans the frame's whole width
  int BorderWidth;         // the frame's border left, right and below the client area
  int CaptionButtonWidth;  // each title-bar button
  int CaptionButtonHeight;
  int CaptionButtonGap;        // between two title-bar buttons, and after the last one
  QRgb TitleTop, TitleBottom;  // title-bar gradient, active window
  QRgb InactiveTitleTop, InactiveTitleBottom;  // the same, inactive; the border takes the bottom
  QRgb BorderOuter;                            // outline of the frame and of its client area
  QRgb CaptionText, InactiveCaptionText;
  QRgb ButtonHover, ButtonPressed, CloseHover;  // title-bar button tints
};

// The stored skin's frame and title bar.
const TSkinMetrics& SkinMetrics();

// The stored skin's style sheet over the style `base`. Its rules match only widgets that carry the
// dynamic property `skinned` (set by TSkinData on the kinds it draws), so labels and excluded
// widgets keep their look. It sets no fonts, and no sizes that the window's fixed geometry would
// feel: its tabs and pages take the extents that `base` gives them.
QString SkinStyleSheet(const QStyle& base);

// Name of the dynamic property that marks a widget as drawn by the skin.
inline constexpr const char* SkinnedProperty = "skinned";

// The style under the skin's style sheet in a skin frame: the desktop's style, with the skin's
// focus rectangle (a dotted line inside a button's or the current tab's edge) on skinned controls.
class TSkinStyle : public QProxyStyle {
 public:
  TSkinStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
