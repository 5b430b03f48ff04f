// Draws the window's banner, 466 x 73 RGBA: on white, an emblem of two people in suits, the title
// "Veskaro" in large bold black, and the maker's host in faint grey at the lower right; and the
// same banner at twice the resolution, for screens at device pixel ratio 2. Usage: draw_banner
// OUTPUT.png HOST   (the build runs it with the offscreen platform) writes OUTPUT.png and, beside
// it, OUTPUT@2x.png (932 x 146), which Qt picks on such screens.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int kWidth = 466;
constexpr int kHeight = 73;

// A plain sans-serif face of the given pixel size and weight.
QFont SansFont(int pixelSize, QFont::Weight weight) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// One person in a suit, head centred at (x, headTop + radius): jacket, white shirt, tie, head.
void DrawPerson(QPainter& painter, qreal x, qreal headTop, qreal scale, const QColor& jacket) {
  const qreal head = 9 * scale;
  const qreal shoulderTop = headTop + 2 * head + 2 * scale;
  const qreal bottom = kHeight - 4;
  const qreal halfWidth = 19 * scale;

  QPainterPath body;
  body.moveTo(x - halfWidth, bottom);
  body.lineTo(x - halfWidth, shoulderTop + 10 * scale);
  body.quadTo(x - halfWidth, shoulderTop, x - halfWidth + 10 * scale, shoulderTop);
  body.lineTo(x + halfWidth - 10 * scale, shoulderTop);
  body.quadTo(x + halfWidth, shoulderTop, x + halfWidth, shoulderTop + 10 * scale);
  body.lineTo(x + halfWidth, bottom);
  body.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(jacket);
  painter.drawPath(body);

  QPainterPath shirt;
  shirt.moveTo(x - 7 * scale, shoulderTop);
  shirt.lineTo(x + 7 * scale, shoulderTop);
  shirt.lineTo(x, shoulderTop + 16 * scale);
  shirt.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(shirt);

  QPainterPath tie;
  tie.moveTo(x - 2 * scale, shoulderTop);
  tie.lineTo(x + 2 * scale, shoulderTop);
  tie.lineTo(x + 3 * scale, shoulderTop + 11 * scale);
  tie.lineTo(x, shoulderTop + 15 * scale);
  tie.lineTo(x - 3 * scale, shoulderTop + 11 * scale);
  tie.closeSubpath();
  painter.setBrush(QColor(0xb0, 0x24, 0x2c));
  painter.drawPath(tie);

  painter.setBrush(QColor(0xf0, 0xc8, 0xa0));
  painter.setPen(QPen(QColor(0x8a, 0x62, 0x44), 1));
  painter.drawEllipse(QPointF(x, headTop + head), head * 0.82, head);
}

// The emblem: a pale disc with two people in suits, the second a little behind the first.
void DrawEmblem(QPainter& painter) {
  painter.setPen(QPen(QColor(0x9a, 0xae, 0xc8), 1.5));
  painter.setBrush(QColor(0xe6, 0xee, 0xf8));
  painter.drawEllipse(QPointF(40, 37), 33, 33);
  painter.save();
  painter.setClipPath([] {
    QPainterPath disc;
    disc.addEllipse(QPointF(40, 37), 32.2, 32.2);
    return disc;
  }());
  DrawPerson(painter, 50, 12, 0.9, QColor(0x4a, 0x5a, 0x78));
  DrawPerson(painter, 31, 16, 1.0, QColor(0x1f, 0x2c, 0x48));
  painter.restore();
}

// The host name, right-aligned at the lower right, shrunk until it fits beside the version field.
void DrawHost(QPainter& painter, const QString& host) {
  const QRect box(344, 57, kWidth - 1 - 344 - 2, 15);
  int pixelSize = 11;
  while (pixelSize > 7 &&
         QFontMetrics(SansFont(pixelSize, QFont::Normal)).horizontalAdvance(host) > box.width())
    --pixelSize;
  painter.setFont(SansFont(pixelSize, QFont::Normal));
  painter.setPen(QColor(0xb4, 0xb4, 0xb4));
  painter.drawText(box, Qt::AlignRight | Qt::AlignBottom, host);
}

// The banner drawn at `ratio` device pixels per pixel: kWidth * ratio x kHeight * ratio.
QImage Banner(const QString& host, int ratio) {
  QImage image(kWidth * ratio, kHeight * ratio, QImage::Format_ARGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  DrawEmblem(painter);
  painter.setFont(SansFont(40, QFont::Bold));
  painter.setPen(Qt::black);
  painter.drawText(QPointF(86, 47), QStringLiteral("Veskaro"));
  DrawHost(painter, host);
  return image;
}

// The name Qt looks for at a device pixel ratio: AtRatioName("a/banner.png", 2) ==
// "a/banner@2x.png".
QString AtRatioName(const QString& file, int ratio) {
  const QFileInfo info(file);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("@%1x.").arg(ratio) +
                             info.suffix());
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_banner OUTPUT.png HOST\n");
    return 2;
  }
  const QString host = QString::fromUtf8(argv[2]);
  const QString output = QString::fromLocal8Bit(argv[1]);
  for (const int ratio : {1, 2}) {
    const QString file = ratio == 1 ? output : AtRatioName(output, ratio);
    if (!Banner(host, ratio).save(file, "PNG")) {
      std::fprintf(stderr, "draw_banner: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
