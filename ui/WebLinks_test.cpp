// The address composition of the web links, without a window.
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include "WebLinks.h"

namespace {

// Checks how the web-link addresses are built, without opening anything. A data table pins
// QueryValue's encoding character by character, one test compares every address with its literal
// text, and a round-trip test parses OnlineAddress's result back with QUrl and QUrlQuery to show
// that the typed number survives as a single Num value.
constexpr QStringView kMakerRoot = u"https://maker.example";
constexpr QStringView kShareRoot = u"https://share.example";
constexpr QStringView kVersion = u"1.0.20130320";

}  // namespace

class TWebLinksTest : public QObject {
  Q_OBJECT

 private slots:
  void queryValueEncodesAllButUnreserved_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Empty text encodes to empty, which is why an empty number still yields a bare "Num=" key.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digits and upper X") << "11010119900307803X"
                                        << "11010119900307803X";
    QTest::newRow("lower x kept") << "11010119900307803x"
                                  << "11010119900307803x";
    QTest::newRow("unreserved marks") << "a-b.c_d~e"
                                      << "a-b.c_d~e";
    QTest::newRow("blank") << "1 2"
                           << "1%202";
    QTest::newRow("query and fragment marks") << "1&qq=x#y"
                                              << "1%26qq%3Dx%23y";
    // The percent sign itself becomes %25, so percent sequences in typed text are never read as
    // escapes.
    QTest::newRow("percent, plus, slash, question") << "%+/?"
                                                    << "%25%2B%2F%3F";
    // Non-ASCII text is turned into UTF-8 first, so each of these two characters becomes three
    // encoded bytes.
    QTest::newRow("Chinese as UTF-8") << QString::fromUtf8("北京") << "%E5%8C%97%E4%BA%AC";
  }
  void queryValueEncodesAllButUnreserved() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(weblinks::QueryValue(text), encoded);
  }

  void addressesJoinTheirPiecesInOrder() {
    QCOMPARE(weblinks::OnlineAddress(kMakerRoot, u"11010119900307803X", kVersion),
             "https://maker.example/data/ShenFenZheng/"
             "index.asp?Num=11010119900307803X&qq=Tovrand1.0.20130320");
    QCOMPARE(weblinks::OnlineAddress(kMakerRoot, u"", kVersion),
             "https://maker.example/data/ShenFenZheng/index.asp?Num=&qq=Tovrand1.0.20130320");
    QCOMPARE(weblinks::UpdateAddress(kMakerRoot, kVersion),
             "https://maker.example/?qq=Tovrand1.0.20130320");
    QCOMPARE(weblinks::MoreToolsAddress(kMakerRoot, kVersion),
             "https://maker.example/XiaZai/?cls=12&qq=Tovrand1.0.20130320");
    QCOMPARE(weblinks::ShareAddress(kShareRoot, kVersion),
             "https://share.example/?qq=Tovrand1.0.20130320");
  }

  // Whatever is typed arrives whole as the Num value: no extra keys, no fragment.
  void typedNumberStaysOneQueryValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("key injection") << "1&qq=x#y";
    QTest::newRow("blanks") << " 110101 1990 ";
    QTest::newRow("percent sequences") << "%41%%2";
    QTest::newRow("plus") << "1+1";
    QTest::newRow("Chinese") << QString::fromUtf8("北京市东城区");
  }
  void typedNumberStaysOneQueryValue() {
    QFETCH(QString, typed);
    // StrictMode makes any bad percent escape invalidate the URL. The version holds a blank, a
    // Greek letter and '&' to show the qq value is encoded as well.
    const QUrl url = QUrl::fromEncoded(
        weblinks::OnlineAddress(kMakerRoot, typed, u"1.0 β&").toUtf8(), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QVERIFY(!url.hasFragment());
    // FullyDecoded undoes the encoding, so a match with the raw typed text proves the round trip.
    // Exactly two items means no extra keys got in.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected{{"Num", typed},
                                                  {"qq", QString::fromUtf8("Tovrand1.0 β&")}};
    QCOMPARE(items, expected);
  }
};

// Only OpenAddress needs a window and it is not called, so a core application is enough.
QTEST_GUILESS_MAIN(TWebLinksTest)
#include "WebLinks_test.moc"
