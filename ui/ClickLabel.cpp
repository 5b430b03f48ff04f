#include "ClickLabel.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

void TClickLabel::mousePressEvent(QMouseEvent* event) {
  leftButtonDown_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool clickedHere =
      leftButtonDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  leftButtonDown_ = false;
  QLabel::mouseReleaseEvent(event);
  if (clickedHere) emit clicked();
}
