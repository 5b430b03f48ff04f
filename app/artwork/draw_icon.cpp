// Draws the application icon, an open book under a magnifying glass, and writes it out:
// the PNGs of the desktop icon theme and the Windows icon file with six palette images.
//
//   draw_icon APP_FOLDER
// writes APP_FOLDER/icons/hicolor/NxN/apps/tovrand.png (N = 16 ... 256) and APP_FOLDER/Tovrand.ico.
//   draw_icon --windows-release FOLDER
// writes, for the Windows release, FOLDER/Veskaro.ico (16 to 256 pixels with alpha, for the
// shortcut, the list of installed programs and the installer) and FOLDER/setup-side.bmp (the
// 164 x 314 picture of the installer's welcome and finish pages).

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <cstdio>
#include <iterator>

namespace {

// The emblem is drawn on a 256 x 256 canvas and scaled to the size asked for.
constexpr double Canvas = 256.0;

// One page of the open book, from the spine at x = 128 out to the page edge at OUTERX.
QPainterPath PagePath(double outerX) {
  QPainterPath page;
  page.moveTo(128, 118);
  page.cubicTo(128 + (outerX - 128) * 0.35, 100, outerX - (outerX - 128) * 0.3, 98, outerX, 108);
  page.lineTo(outerX, 222);
  page.cubicTo(outerX - (outerX - 128) * 0.3, 212, 128 + (outerX - 128) * 0.35, 214, 128, 232);
  page.closeSubpath();
  return page;
}

// Paints the emblem onto PAINTER's 256 x 256 canvas: a blue book open under a glass with a
// brown handle.
void PaintEmblem(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);

  // The cover, a little larger than the pages.
  QPainterPath cover;
  cover.moveTo(128, 128);
  cover.lineTo(8, 116);
  cover.lineTo(8, 232);
  cover.lineTo(128, 248);
  cover.lineTo(248, 232);
  cover.lineTo(248, 116);
  cover.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x38, 0x90));
  painter.drawPath(cover);

  // The two pages and their lines of text.
  painter.setPen(QPen(QColor(0x8a, 0x7f, 0x6a), 4));
  painter.setBrush(QColor(0xfb, 0xf6, 0xe4));
  painter.drawPath(PagePath(20));
  painter.drawPath(PagePath(236));
  painter.setPen(QPen(QColor(0x6d, 0x6d, 0x6d), 8, Qt::SolidLine, Qt::RoundCap));
  for (const double y : {136.0, 160.0, 184.0})
    painter.drawLine(QPointF(38, y), QPointF(108, y + 6));
  for (const double y : {164.0, 188.0}) painter.drawLine(QPointF(148, y + 6), QPointF(200, y));

  // The handle, drawn first so that the rim covers its end.
  painter.setPen(QPen(QColor(0x6b, 0x3a, 0x17), 30, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(196, 108), QPointF(236, 148));

  // The glass: a light blue lens with a dark rim and a highlight.
  const QPointF centre(150, 62);
  painter.setPen(QPen(QColor(0x2b, 0x2b, 0x2b), 16));
  painter.setBrush(QColor(0xbf, 0xe3, 0xf7, 0xd8));
  painter.drawEllipse(centre, 50, 50);
  painter.setPen(QPen(QColor(0xff, 0xff, 0xff, 0xe0), 8, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(centre.x() - 34, centre.y() - 34, 68, 68), 100 * 16, 70 * 16);
}

// The emblem as a SIZE x SIZE image with alpha.
QImage DrawEmblem(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(size / Canvas, size / Canvas);
  PaintEmblem(painter);
  return image;
}

// The sixteen colours of the classic 4-bit Windows palette, black first.
QVector<QRgb> SixteenColours() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// True where IMAGE is to show through: pixels less than half opaque.
bool IsTransparent(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) < 128; }

// IMAGE in at most 2^BITS colours: opaque pixels keep their colour, transparent ones turn black,
// as an icon's colour bitmap needs where its mask lets the background through.
QImage ToPalette(const QImage& image, int bits) {
  QImage opaque(image.size(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      opaque.setPixel(x, y,
                      IsTransparent(image, x, y) ? qRgb(0, 0, 0) : image.pixel(x, y) | 0xff000000u);
  if (bits == 4)
    return opaque.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
  return opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// Appends VALUE to OUT in little-endian order, as BYTES bytes.
void AppendLittleEndian(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// Bytes of one bitmap row of WIDTH pixels at BITS per pixel, padded to whole 32-bit words.
int RowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// One icon image as the Windows icon file holds it: the bitmap header, the palette of 2^BITS
// colours, the colour bitmap and the 1-bit mask, both bottom row first.
QByteArray IconImageData(const QImage& image, int bits) {
  const QImage indexed = ToPalette(image, bits);
  const int width = image.width();
  const int height = image.height();
  const int colourRow = RowBytes(width, bits);
  const int maskRow = RowBytes(width, 1);

  QByteArray out;
  AppendLittleEndian(out, 40, 4);  // header size
  AppendLittleEndian(out, width, 4);
  AppendLittleEndian(out, height * 2, 4);  // colour bitmap and mask together
  AppendLittleEndian(out, 1, 2);           // planes
  AppendLittleEndian(out, bits, 2);
  AppendLittleEndian(out, 0, 4);  // no compression
  AppendLittleEndian(out, (colourRow + maskRow) * height, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 0, 4);  // all 2^bits palette entries follow
  AppendLittleEndian(out, 0, 4);

  const QVector<QRgb> colours = indexed.colorTable();
  for (int i = 0; i < (1 << bits); ++i) {
    const QRgb colour = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
    out.append(char(qBlue(colour)))
        .append(char(qGreen(colour)))
        .append(char(qRed(colour)))
        .append('\0');
  }

  for (int y = height - 1; y >= 0; --y) {
    QByteArray row(colourRow, '\0');
    for (int x = 0; x < width; ++x) {
      const int index = indexed.pixelIndex(x, y);
      if (bits == 8)
        row[x] = char(index);
      else
        row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
    }
    out.append(row);
  }
  for (int y = height - 1; y >= 0; --y) {
    QByteArray row(maskRow, '\0');
    for (int x = 0; x < width; ++x)
      if (IsTransparent(image, x, y)) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.append(row);
  }
  return out;
}

// One image with alpha as a large icon holds it: 256 pixels as PNG, smaller ones as a 32-bit
// bitmap (bottom row first) with its 1-bit mask.
QByteArray AlphaImageData(const QImage& image) {
  QByteArray out;
  if (image.width() == 256) {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
  }
  const int size = image.width();
  const int maskRow = RowBytes(size, 1);
  AppendLittleEndian(out, 40, 4);  // header size
  AppendLittleEndian(out, size, 4);
  AppendLittleEndian(out, size * 2, 4);  // colour bitmap and mask together
  AppendLittleEndian(out, 1, 2);         // planes
  AppendLittleEndian(out, 32, 2);
  AppendLittleEndian(out, 0, 4);  // no compression
  AppendLittleEndian(out, (size * 4 + maskRow) * size, 4);
  for (int i = 0; i < 4; ++i) AppendLittleEndian(out, 0, 4);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) AppendLittleEndian(out, image.pixel(x, y), 4);  // BGRA
  for (int y = size - 1; y >= 0; --y) {
    QByteArray row(maskRow, '\0');
    for (int x = 0; x < size; ++x)
      if (IsTransparent(image, x, y)) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.append(row);
  }
  return out;
}

// An icon file of the images DATA (each from IconImageData or AlphaImageData) of the given
// sizes and bits per pixel.
struct IconEntry {
  int size;
  int bits;
  QByteArray data;
};
QByteArray IconFileOf(const QVector<IconEntry>& entries) {
  QByteArray directory;
  AppendLittleEndian(directory, 0, 2);  // reserved
  AppendLittleEndian(directory, 1, 2);  // icon
  AppendLittleEndian(directory, entries.size(), 2);
  QByteArray images;
  const int firstOffset = 6 + 16 * int(entries.size());
  for (const IconEntry& entry : entries) {
    directory.append(char(entry.size % 256)).append(char(entry.size % 256));  // 0 is 256
    directory.append(char(entry.bits == 4 ? 16 : 0)).append('\0');
    AppendLittleEndian(directory, 1, 2);  // planes
    AppendLittleEndian(directory, entry.bits, 2);
    AppendLittleEndian(directory, entry.data.size(), 4);
    AppendLittleEndian(directory, firstOffset + images.size(), 4);
    images.append(entry.data);
  }
  return directory + images;
}

// The large icon of the Windows release: 16 to 256 pixels, each with alpha.
QByteArray LargeIconFile() {
  QVector<IconEntry> entries;
  for (const int size : {16, 20, 24, 32, 40, 48, 64, 256})
    entries.push_back({size, 32, AlphaImageData(DrawEmblem(size))});
  return IconFileOf(entries);
}

// The installer's side picture, 164 x 314: the emblem at 128 pixels on a white to pale blue
// ground, in the upper part, where the page's text leaves it free.
QImage SidePicture() {
  QImage image(164, 314, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ground(0, 0, 0, 314);
  ground.setColorAt(0, Qt::white);
  ground.setColorAt(1, QColor(0xd6, 0xe4, 0xf5));
  painter.fillRect(image.rect(), ground);
  painter.drawImage(18, 40, DrawEmblem(128));
  return image;
}

// The Windows icon file: 16, 20 and 24 pixels, each in 16 and in 256 colours.
QByteArray IconFile() {
  QVector<IconEntry> entries;
  for (const int bits : {4, 8})
    for (const int size : {16, 20, 24})
      entries.push_back({size, bits, IconImageData(DrawEmblem(size), bits)});
  return IconFileOf(entries);
}

// Writes DATA to PATH; false when that fails.
bool WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && QByteArray(argv[1]) == "--windows-release") {
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!WriteFile(folder + "/Veskaro.ico", LargeIconFile()) ||
        !SidePicture().save(folder + "/setup-side.bmp", "BMP")) {
      std::fprintf(stderr, "draw_icon: cannot write into %s\n", qPrintable(folder));
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_icon APP_FOLDER | draw_icon --windows-release FOLDER\n");
    return 2;
  }
  const QString appFolder = QString::fromLocal8Bit(argv[1]);
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/icons/hicolor/%2x%2/apps").arg(appFolder).arg(size);
    if (!QDir().mkpath(folder) || !DrawEmblem(size).save(folder + "/tovrand.png")) {
      std::fprintf(stderr, "draw_icon: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  if (!WriteFile(appFolder + "/Tovrand.ico", IconFile())) {
    std::fprintf(stderr, "draw_icon: cannot write %s/Tovrand.ico\n", qPrintable(appFolder));
    return 1;
  }
  return 0;
}
