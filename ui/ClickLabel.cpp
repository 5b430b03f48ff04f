#include "ClickLabel.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

void TClickLabel::mousePressEvent(QMouseEvent* event) {
  leftButtonDown_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool clickedHere = leftButtonDown_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
  leftButtonDown_ = false;
  QLabel::mouseReleaseEvent(event);
  if (clickedHere) emit clicked();
}

// A double click is an event of its own, which the label does not handle: the release that ends
// it is no click. (QWidget would take it for another press.)
void TClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  leftButtonDown_ = false;
  QLabel::mousePressEvent(event);
}
