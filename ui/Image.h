// A picture control: shows its picture at the picture's own size, placed by the label's alignment
// and never scaled. The picture is an icon, so that a screen at device pixel ratio 2 gets the
// picture's @2x image instead of its 1x image enlarged, and one at 1.25 or 1.5 the @2x image made
// smaller.
#pragma once

#include <QIcon>
#include <QLabel>

class QPaintEvent;

class TImage : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QIcon picture READ picture WRITE setPicture)

 public:
  explicit TImage(QWidget* parent = nullptr);

  QIcon picture() const { return picture_; }
  // Shows `picture`; the label's pixmap becomes its 1x image, so that pixmap() and the size hint
  // are those of the picture.
  void setPicture(const QIcon& picture);

 protected:
  // Draws the picture from the image that matches the device pixel ratio being painted, pixel for
  // pixel.
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture for device pixel ratio RATIO, drawn pixel for pixel at that ratio.
  QPixmap PictureAt(qreal ratio) const;

  QIcon picture_;
};
