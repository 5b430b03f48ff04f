// What screen readers and other assistive tools see of the window, beyond what Qt shows by itself.
#pragma once

class QWidget;

// Keeps WIDGET, with everything it holds, out of the accessibility tree: its parent, a group box,
// no longer lists it, and asked for directly it shows no role, no text and no children. Call it
// before anything asks for the accessible interface of WIDGET or of its parent.
void KeepOutOfAccessibility(QWidget* widget);
