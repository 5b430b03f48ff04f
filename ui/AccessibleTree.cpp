#include "AccessibleTree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <algorithm>

namespace {

// The dynamic property that marks a widget kept out of the tree.
constexpr char KeptOutProperty[] = "keptOutOfAccessibility";

bool IsKeptOut(const QObject* object) {
  return object && object->property(KeptOutProperty).toBool();
}

// True when one of WIDGET's own children is kept out.
bool HoldsKeptOut(const QWidget* widget) {
  const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::any_of(children.begin(), children.end(), IsKeptOut);
}

// A kept-out widget, asked for directly: no role, no text, no children, nothing to act on.
class TKeptOutAccessible : public QAccessibleWidget {
 public:
  explicit TKeptOutAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

  QAccessible::State state() const override {
    QAccessible::State hidden;
    hidden.invisible = true;
    return hidden;
  }
  QString text(QAccessible::Text) const override { return {}; }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

// A group box without a check box, as Qt shows one, except that its children leave out the
// kept-out ones.
class TGroupWithoutKeptOut : public QAccessibleWidget {
 public:
  explicit TGroupWithoutKeptOut(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    QString text = QAccessibleWidget::text(t);
    if (text.isEmpty() && t == QAccessible::Name)
      return static_cast<QGroupBox*>(widget())->title().remove(QLatin1Char('&'));
    return text;
  }
  int childCount() const override { return static_cast<int>(Shown().size()); }
  QAccessibleInterface* child(int index) const override { return Shown().value(index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(Shown().indexOf(const_cast<QAccessibleInterface*>(child)));
  }

 private:
  // The children that Qt would list, less the kept-out ones.
  QList<QAccessibleInterface*> Shown() const {
    QList<QAccessibleInterface*> shown;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      QAccessibleInterface* child = QAccessibleWidget::child(i);
      if (child && !IsKeptOut(child->object())) shown << child;
    }
    return shown;
  }
};

// Gives kept-out widgets and the group boxes that hold them the interfaces above; everything
// else is left to Qt's own.
QAccessibleInterface* KeptOutFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (IsKeptOut(widget)) return new TKeptOutAccessible(widget);
  auto* box = qobject_cast<QGroupBox*>(object);
  if (box && !box->isCheckable() && HoldsKeptOut(box)) return new TGroupWithoutKeptOut(box);
  return nullptr;
}

}  // namespace

void KeepOutOfAccessibility(QWidget* widget) {
  static const bool installed = (QAccessible::installFactory(KeptOutFactory), true);
  Q_UNUSED(installed);
  widget->setProperty(KeptOutProperty, true);
}
