// A label that reports a click of the left mouse button, for the window's link labels.
#pragma once

#include <QLabel>

class QMouseEvent;

class TClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TClickLabel(QWidget* parent = nullptr);

 signals:
  // Sent when the left button is pressed and released over the label; the second press of a
  // double click starts no click of its own.
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool leftButtonDown_ = false;
};
