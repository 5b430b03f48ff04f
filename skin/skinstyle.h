// The style under the skin's style sheet, and the mark that the sheet's rules match.
#pragma once

#include <QProxyStyle>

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
