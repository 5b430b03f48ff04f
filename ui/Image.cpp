#include "Image.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

// The smallest of the sizes an icon has images for: the size of its 1x image.
QSize OwnSize(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  if (sizes.isEmpty()) return {};
  return *std::min_element(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) {
    return a.width() * a.height() < b.width() * b.height();
  });
}

}  // namespace

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::setPicture(const QIcon& picture) {
  picture_ = picture;
  setPixmap(picture.pixmap(OwnSize(picture), 1.0));
}

void TImage::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect place = QStyle::alignedRect(layoutDirection(),
                                          QStyle::visualAlignment(layoutDirection(), alignment()),
                                          OwnSize(picture_), contentsRect());
  painter.drawPixmap(place.topLeft(), PictureAt(devicePixelRatio()));
}

// The icon's image for the next whole ratio, as it is when RATIO is whole, else made smaller to
// RATIO: at 125 % the 2x image made smaller, never the 1x image enlarged.
QPixmap TImage::PictureAt(qreal ratio) const {
  const QSize size = OwnSize(picture_);
  QPixmap image =
      picture_.pixmap(size, std::ceil(ratio), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  if (image.devicePixelRatio() == ratio) return image;
  image = image.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image.setDevicePixelRatio(ratio);
  return image;
}
