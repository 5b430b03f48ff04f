// The look of the one skin of the program, compiled in: every colour and size of its frame, title
// bar, focus rectangle and controls, by name, and the style sheet made from them for the kinds of
// controls that the skin draws. Nothing is read from disk.
#pragma once

#include <QColor>
#include <QString>

class QStyle;

// A colour of the title bar and its buttons, one for an active window and one for an inactive.
struct TStateColour {
  QRgb Active;
  QRgb Inactive;
  // The colour for a window that is active or not.
  QRgb Of(bool active) const { return active ? Active : Inactive; }
};

// The skin's colours (QRgb; with alpha where a colour tints what lies below) and sizes in pixels.
struct TSkinLook {
  // The frame and its title bar, which spans the frame's whole width.
  int TitleHeight = 28;
  int BorderWidth = 4;   // the frame's border left, right and below the client area
  int TitleSpacing = 6;  // after the border, after the icon, and before the buttons
  int TitleIconSize = 16;
  TStateColour TitleTop = {qRgb(0x4f, 0x84, 0xc4), qRgb(0xa9, 0xb8, 0xcb)};  // gradient, top
  // The gradient's bottom; the border takes it too.
  TStateColour TitleBottom = {qRgb(0x2a, 0x58, 0x92), qRgb(0x8b, 0x9c, 0xb3)};
  // The light line under the title bar's outline, which gives the bar its raised edge.
  TStateColour TitleEdge = {qRgba(0xff, 0xff, 0xff, 90), qRgba(0xff, 0xff, 0xff, 60)};
  QRgb BorderOuter = qRgb(0x1c, 0x38, 0x5c);  // outline of the frame and of its client area
  TStateColour CaptionText = {qRgb(0xff, 0xff, 0xff), qRgb(0xee, 0xf2, 0xf7)};  // and glyphs
  TStateColour CaptionShadow = {qRgba(0x00, 0x14, 0x32, 110), qRgba(0x00, 0x14, 0x32, 50)};

  // The title-bar buttons: a faint glass face, hover and press tint it.
  int CaptionButtonWidth = 27;
  int CaptionButtonHeight = 19;
  int CaptionButtonGap = 3;  // between two title-bar buttons, and after the last one
  TStateColour CaptionButtonFaceTop = {qRgba(0xff, 0xff, 0xff, 70), qRgba(0xff, 0xff, 0xff, 45)};
  TStateColour CaptionButtonFaceBottom = {qRgba(0xff, 0xff, 0xff, 18), qRgba(0xff, 0xff, 0xff, 10)};
  TStateColour CaptionButtonOutline = {qRgba(0x00, 0x14, 0x32, 90), qRgba(0x00, 0x14, 0x32, 50)};
  QRgb ButtonHover = qRgba(0xff, 0xff, 0xff, 0x48);
  QRgb ButtonPressed = qRgba(0x00, 0x10, 0x30, 0x50);
  QRgb CloseHover = qRgb(0xd8, 0x44, 0x38);  // the close button's tint, darker when pressed

  // The dotted focus rectangle inside a skinned button or the current tab.
  QRgb FocusRect = qRgb(0x1c, 0x38, 0x5c);

  // The controls, through the style sheet. Buttons: a glass face, its gradient's four stops from
  // the top (at 0, 0.48, 0.52 and 1), lighter and bluer under the pointer.
  QRgb ButtonBorder = qRgb(0x84, 0x97, 0xb0);
  QRgb ButtonFaceTop = qRgb(0xff, 0xff, 0xff);
  QRgb ButtonFaceAboveMiddle = qRgb(0xf0, 0xf3, 0xf8);
  QRgb ButtonFaceBelowMiddle = qRgb(0xe4, 0xea, 0xf2);
  QRgb ButtonFaceBottom = qRgb(0xd7, 0xe0, 0xeb);
  QRgb ButtonHoverBorder = qRgb(0x4f, 0x80, 0xbd);
  QRgb ButtonHoverFaceTop = qRgb(0xff, 0xff, 0xff);
  QRgb ButtonHoverFaceAboveMiddle = qRgb(0xe9, 0xf1, 0xfb);
  QRgb ButtonHoverFaceBelowMiddle = qRgb(0xda, 0xe7, 0xf7);
  QRgb ButtonHoverFaceBottom = qRgb(0xca, 0xdc, 0xf3);
  QRgb ButtonPressedFaceTop = qRgb(0xc3, 0xd4, 0xea);  // a pressed button is darker at its top
  QRgb ButtonPressedFaceBottom = qRgb(0xdf, 0xe8, 0xf4);
  QRgb ButtonDisabledText = qRgb(0x8c, 0x98, 0xa8);
  QRgb ButtonDisabledBorder = qRgb(0xb7, 0xc2, 0xcf);
  QRgb ButtonDisabledFace = qRgb(0xee, 0xf1, 0xf5);

  QRgb Accent = qRgb(0x2f, 0x6d, 0xb5);  // focus and default outlines, the current tab, selections
  QRgb AccentText = qRgb(0xff, 0xff, 0xff);        // text on the accent
  QRgb FieldBorder = qRgb(0x8a, 0xa0, 0xbb);       // edits, the tab widget's pane and the tabs
  QRgb FieldHoverBorder = qRgb(0x5b, 0x8a, 0xc4);  // edits and scroll-bar handles under the pointer
  QRgb Field = qRgb(0xff, 0xff, 0xff);             // the ground of edits
  QRgb ReadOnlyField = qRgb(0xf7, 0xf9, 0xfc);     // the ground of a read-only single-line edit
  QRgb Page = qRgb(0xf6, 0xf8, 0xfb);              // the tab widget's pages and the current tab
  QRgb Surface = qRgb(0xfb, 0xfc, 0xfe);           // group boxes (at their top) and popup menus
  QRgb GroupBoxBorder = qRgb(0xa9, 0xb9, 0xcc);
  QRgb GroupBoxBottom = qRgb(0xed, 0xf2, 0xf8);  // the group box's gradient, down from Surface
  QRgb TabFaceTop = qRgb(0xf4, 0xf7, 0xfb);      // a tab that is not the current one
  QRgb TabFaceBottom = qRgb(0xd9, 0xe2, 0xed);
  QRgb TabHoverFaceTop = qRgb(0xff, 0xff, 0xff);  // such a tab under the pointer
  QRgb TabHoverFaceBottom = qRgb(0xdb, 0xe7, 0xf6);
  QRgb StatusBarEdge = qRgb(0x9f, 0xb0, 0xc6);  // the line above the status bar
  QRgb StatusBarTop = qRgb(0xf1, 0xf4, 0xf8);
  QRgb StatusBarBottom = qRgb(0xd9, 0xe1, 0xeb);
  QRgb MenuBorder = qRgb(0x7f, 0x95, 0xb0);  // popup menus
  QRgb MenuDisabledText = qRgb(0x9a, 0xa6, 0xb5);
  QRgb MenuSeparator = qRgb(0xc9, 0xd3, 0xdf);
  QRgb ScrollBarGroove = qRgb(0xed, 0xf1, 0xf6);  // a scroll bar's ground
  QRgb ScrollBarEdge = qRgb(0xd6, 0xde, 0xe8);    // the line between a scroll bar and its view
  QRgb ScrollHandleBorder = qRgb(0x93, 0xa8, 0xc2);
  QRgb ScrollHandleLight = qRgb(0xd3, 0xde, 0xec);  // a handle's gradient, from its left or top
  QRgb ScrollHandleDark = qRgb(0xb2, 0xc4, 0xda);
  QRgb ScrollHandleHoverLight = qRgb(0xc4, 0xd7, 0xef);
  QRgb ScrollHandleHoverDark = qRgb(0x9f, 0xbb, 0xde);
};

// The stored skin's look.
const TSkinLook& SkinLook();

// The stored skin's style sheet over the style `base`. Its rules match only widgets that carry the
// dynamic property `skinned` (set by TSkinData on the kinds it draws), so labels and excluded
// widgets keep their look. It sets no fonts, and no sizes that the window's fixed geometry would
// feel: its tabs and pages take the extents that `base` gives them.
QString SkinStyleSheet(const QStyle& base);
