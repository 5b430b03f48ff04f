// The window as the program shows it, at the device pixel ratio that QT_SCALE_FACTOR gives (the
// tests run at 1 and at 2): the banner and the title-bar icon are drawn pixel for pixel from
// their images for that ratio, never from the 1x images enlarged.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "Startup.h"
#include "Unit1.h"
#include "skinframe.h"

namespace {

// The device pixel ratio the test runs at.
int Ratio() { return qMax(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR")); }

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
    auto* image1 = form_.findChild<QLabel*>(QStringLiteral("Image1"));
    const QImage shown = image1->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), Ratio());
    const QImage drawn(Ratio() == 1 ? QStringLiteral(":/ui/banner.png")
                                    : QStringLiteral(":/ui/banner@%1x.png").arg(Ratio()));
    QCOMPARE(drawn.size(), QSize(466, 73) * Ratio());
    // The picture is one pixel wider than Image1: its last column stays out of sight.
    QCOMPARE(Pixels(shown), Pixels(drawn.copy(0, 0, 465 * Ratio(), 73 * Ratio())));
  }

  void titleBarIconIsDrawnAtTheDevicePixelRatio() {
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
