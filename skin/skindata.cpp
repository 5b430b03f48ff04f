/*
 * Switches the skin on and off for the application's windows. While active, an application-wide
 * event filter catches widgets being polished or shown: each eligible top-level window is wrapped
 * in a new TSkinFrame, and controls of the enabled kinds inside a frame get the `skinned` property
 * that the style sheet matches. Frames are held as guarded pointers in frames_, so a frame deleted
 * on its own reads as null and is skipped. Turning the skin off releases every frame and empties
 * the list.
 */
#include "skindata.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <iterator>

#include "skinframe.h"
#include "skinstyle.h"

namespace {

// A kind of control that the stored skin draws, and the setting that switches it on.
struct TSkinKind {
  TSkinData::TSkinControl control;
  const QMetaObject* meta;
};

// One control flag can map to several widget classes; a widget counts when any entry has its flag
// set in `controls` and its meta-object casts the widget, subclasses included.
const TSkinKind kSkinKinds[] = {
    {TSkinData::xcButton, &QPushButton::staticMetaObject},
    {TSkinData::xcEdit, &QLineEdit::staticMetaObject},
    {TSkinData::xcEdit, &QPlainTextEdit::staticMetaObject},
    {TSkinData::xcEdit, &QTextEdit::staticMetaObject},
    {TSkinData::xcScrollbar, &QScrollBar::staticMetaObject},
    {TSkinData::xcGroupBox, &QGroupBox::staticMetaObject},
    {TSkinData::xcStatusBar, &QStatusBar::staticMetaObject},
    {TSkinData::xcTab, &QTabWidget::staticMetaObject},
    {TSkinData::xcTab, &QTabBar::staticMetaObject},
    {TSkinData::xcPopupMenu, &QMenu::staticMetaObject},
};

// True when `widget` is of a kind that `controls` lets the skin draw. A borderless line edit has
// nothing the skin would draw. Labels are of no skinned kind.
bool IsSkinnedKind(const QWidget* widget, TSkinData::TSkinControls controls) {
  // This check runs before the table, so a frameless QLineEdit stays unskinned even with xcEdit
  // set.
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->hasFrame())
    return false;
  return std::any_of(std::begin(kSkinKinds), std::end(kSkinKinds), [&](const TSkinKind& kind) {
    return controls.testFlag(kind.control) && kind.meta->cast(widget);
  });
}

// The skin frame that holds `widget`, directly or through its parents (popup menus included).
TSkinFrame* FrameAround(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<TSkinFrame*>(w)) return frame;
  return nullptr;
}

}  // namespace

TSkinData::TSkinData(QWidget* parent) : QWidget(parent) {
  // Zero size plus hide() keeps the component itself from ever showing inside its window.
  setGeometry(0, 0, 0, 0);
  hide();
}

void TSkinData::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_) {
    qApp->installEventFilter(this);
    // Windows already on screen are framed now; hidden ones are caught by the filter when they are
    // polished or shown.
    WrapShownWindows();
  } else {
    qApp->removeEventFilter(this);
    UnwrapAll();
  }
}

void TSkinData::setSkinFormtype(TSkinFormtype formtype) {
  if (formtype == formtype_) return;
  const bool wasActive = active_;
  // Releasing first drops frames chosen under the old rule; reactivating re-chooses windows under
  // the new one, but only if the skin was on.
  setActive(false);
  formtype_ = formtype;
  setActive(wasActive);
}

void TSkinData::setSkinControls(TSkinControls controls) {
  controls_ = controls;
  ApplySettingsToFrames();
}

void TSkinData::setDisableTag(int tag) {
  disableTag_ = tag;
  ApplySettingsToFrames();
}

void TSkinData::setOptions(TSkinOptions options) {
  options_ = options;
  ApplySettingsToFrames();
}

bool TSkinData::IsExcluded(const QWidget* widget) const {
  // The walk stops at a TSkinFrame or after the window itself, so a tag outside the client's own
  // window never excludes it. With DisableTag 99, a group box tagged 99 excludes itself and all
  // its children.
  for (const QWidget* w = widget; w && !qobject_cast<const TSkinFrame*>(w); w = w->parentWidget()) {
    const QVariant tag = w->property("tag");
    if (tag.isValid() && tag.toInt() == disableTag_) return true;
    if (w->isWindow()) break;
  }
  return false;
}

bool TSkinData::IsSkinnableWindow(const QWidget* widget) const {
  // A wrapped client is a child of its frame and no longer a window, so it is never wrapped twice.
  if (!widget->isWindow() || qobject_cast<const TSkinFrame*>(widget)) return false;
  const Qt::WindowType type = widget->windowType();
  if (type != Qt::Window && type != Qt::Dialog) return false;
  if (widget->windowFlags().testFlag(Qt::FramelessWindowHint)) return false;
  if (widget->testAttribute(Qt::WA_DontShowOnScreen)) return false;
  // window() here is the top-level window that holds this component.
  if (formtype_ == sfThisForm && widget != window()) return false;
  return !IsExcluded(widget);
}

void TSkinData::Mark(QWidget* widget) const {
  const bool skinned = IsSkinnedKind(widget, controls_) && !IsExcluded(widget);
  // Clearing stores an invalid QVariant, which reads as false, so an unchanged state skips the
  // costly re-polish.
  if (widget->property(SkinnedProperty).toBool() == skinned) return;
  widget->setProperty(SkinnedProperty, skinned ? QVariant(true) : QVariant());
  // An unpolished widget picks up the mark at its first polish; only an already polished one needs
  // polishing again.
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
  }
}

void TSkinData::MarkTree(QWidget* root) const {
  Mark(root);
  for (QWidget* child : root->findChildren<QWidget*>()) Mark(child);
}

void TSkinData::ConfigureFrame(TSkinFrame* frame) const {
  frame->setCaptionButtonHints(options_.testFlag(xoCaptionButtonHint));
  frame->setSystemMenuSkinned(controls_.testFlag(xcSystemMenu));
}

void TSkinData::Wrap(QWidget* window) {
  MarkTree(window);
  auto* frame = new TSkinFrame(window);
  ConfigureFrame(frame);
  frames_.append(frame);
}

void TSkinData::WrapShownWindows() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && IsSkinnableWindow(window)) Wrap(window);
}

void TSkinData::UnwrapAll() {
  for (const QPointer<TSkinFrame>& frame : frames_)
    if (frame) frame->Release();
  frames_.clear();
}

void TSkinData::ApplySettingsToFrames() {
  // frames_ is empty while inactive; the new settings are read at the next wrap.
  if (!active_) return;
  for (const QPointer<TSkinFrame>& frame : frames_) {
    if (!frame) continue;
    ConfigureFrame(frame);
    if (frame->Client()) MarkTree(frame->Client());
  }
}

bool TSkinData::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Polish && type != QEvent::Show) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (type == QEvent::Polish) {
    // A window polished on its way to the screen gets its frame before it shows; the controls
    // inside a frame are marked before the style sees them.
    if (IsSkinnableWindow(widget)) {
      Wrap(widget);
    } else if (TSkinFrame* frame = FrameAround(widget); frame && frames_.contains(frame)) {
      Mark(widget);
    }
  } else if (IsSkinnableWindow(widget)) {
    // Shown again after it was polished without the skin: frame it once the show is over.
    QMetaObject::invokeMethod(
        this,
        [this, window = QPointer<QWidget>(widget)] {
          // The queued call runs later, so the skin's state, the window's life and its eligibility
          // are checked again.
          if (active_ && window && IsSkinnableWindow(window)) Wrap(window);
        },
        Qt::QueuedConnection);
  }
  // Events are only observed, never consumed.
  return false;
}
