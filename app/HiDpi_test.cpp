// The window as the program shows it, at the device pixel ratio that QT_SCALE_FACTOR gives (the
// tests run at 1, 1.25, 1.5 and 2): the banner and the title-bar icon are drawn pixel for pixel
// from their images for a whole ratio, and the banner from its 2x image made smaller for a ratio
// between 1 and 2; never from the 1x images enlarged.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "Startup.h"
#include "Unit1.h"
#include "skinframe.h"

namespace {

// The device pixel ratio the test runs at.
qreal Ratio() {
  const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
  return ratio > 1 ? ratio : 1;
}

// True when the test runs at a ratio of 1, 2, 3...
bool IsWholeRatio() { return Ratio() == std::floor(Ratio()); }

// The mean difference of the colour channels of two images of one size, from 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// `image` as opaque pixels at device pixel ratio 1, for comparing drawings.
QImage Pixels(QImage image) {
  image.setDevicePixelRatio(1);
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class THiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setWindowIcon(ApplicationIcon());
    form_.show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.window()));
    QCOMPARE(form_.devicePixelRatio(), Ratio());
  }

  void bannerIsDrawnAtTheDevicePixelRatio() {
    if (!IsWholeRatio()) QSKIP("a ratio between whole ones: bannerIsSharpAtAFractionalRatio");
    auto* image1 = form_.findChild<QLabel*>(QStringLiteral("Image1"));
    const QImage shown = image1->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), Ratio());
    const int ratio = static_cast<int>(Ratio());
    const QImage drawn(ratio == 1 ? QStringLiteral(":/ui/banner.png")
                                  : QStringLiteral(":/ui/banner@%1x.png").arg(ratio));
    QCOMPARE(drawn.size(), QSize(466, 73) * ratio);
    // The picture is one pixel wider than Image1: its last column stays out of sight.
    QCOMPARE(Pixels(shown), Pixels(drawn.copy(0, 0, 465 * ratio, 73 * ratio)));
  }

  // At 125 % or 150 % the banner is the 2x drawing made smaller: close to it, pixel for pixel, and
  // far from the 1x drawing enlarged.
  void bannerIsSharpAtAFractionalRatio() {
    if (IsWholeRatio()) QSKIP("a whole ratio: bannerIsDrawnAtTheDevicePixelRatio");
    auto* image1 = form_.findChild<QLabel*>(QStringLiteral("Image1"));
    const QImage shown = Pixels(image1->grab().toImage());
    const QSize size = shown.size();
    QVERIFY(qAbs(size.width() - 465 * Ratio()) <= 1);
    const auto madeTo = [size](const char* file) {
      const QImage drawing(QString::fromLatin1(file));
      // Made for the banner's 466 columns, of which Image1 shows 465.
      const QSize whole(qRound(466 * Ratio()), size.height());
      return Pixels(drawing.scaled(whole, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .copy(QRect(QPoint(0, 0), size)));
    };
    const double fromSharp = MeanDifference(shown, madeTo(":/ui/banner@2x.png"));
    const double fromBlurred = MeanDifference(shown, madeTo(":/ui/banner.png"));
    qInfo("mean difference from the 2x drawing %.2f, from the 1x drawing %.2f", fromSharp,
          fromBlurred);
    QVERIFY2(fromSharp < 1 && fromSharp < fromBlurred / 2, "the banner is the 1x drawing enlarged");
  }

  void titleBarIconIsDrawnAtTheDevicePixelRatio() {
    if (!IsWholeRatio()) QSKIP("the icon has drawings for whole ratios only");
    TSkinTitleBar* titleBar = qobject_cast<TSkinFrame*>(form_.window())->TitleBar();
    const auto look = [titleBar](const QIcon& icon) {
      QApplication::setWindowIcon(icon);
      return Pixels(titleBar->grab().toImage());
    };
    // The drawing made for 16 x 16 pixels at this ratio, alone in an icon.
    QPixmap sharp(QStringLiteral(":/icons/tovrand-%1.png").arg(16 * Ratio()));
    sharp.setDevicePixelRatio(Ratio());
    const QImage withoutIcon = look(QIcon());
    const QImage withSharpIcon = look(QIcon(sharp));
    const QImage shown = look(ApplicationIcon());
    QVERIFY(shown != withoutIcon);
    QCOMPARE(shown, withSharpIcon);
  }

 private:
  TForm1 form_;
};

QTEST_MAIN(THiDpiTest)
#include "HiDpi_test.moc"
