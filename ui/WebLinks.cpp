#include "WebLinks.h"

#include <QUrl>

namespace weblinks {

QString QueryValue(QStringView text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text.toString()));
}

QString OnlineAddress(QStringView makerSiteRoot, QStringView cardNumber, QStringView version) {
  return makerSiteRoot.toString() + QStringLiteral("/data/ShenFenZheng/index.asp?Num=") +
         QueryValue(cardNumber) + QStringLiteral("&qq=Tovrand") + QueryValue(version);
}

QString UpdateAddress(QStringView makerSiteRoot, QStringView version) {
  return makerSiteRoot.toString() + QStringLiteral("/?qq=Tovrand") + QueryValue(version);
}

QString MoreToolsAddress(QStringView makerSiteRoot, QStringView version) {
  return makerSiteRoot.toString() + QStringLiteral("/XiaZai/?cls=12&qq=Tovrand") +
         QueryValue(version);
}

QString ShareAddress(QStringView shareSiteRoot, QStringView version) {
  return shareSiteRoot.toString() + QStringLiteral("/?qq=Tovrand") + QueryValue(version);
}

}  // namespace weblinks
