#include "Image.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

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
  picture_.paint(&painter, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
