#include "WebLinks.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#ifdef _WIN32
#include <windows.h>  // before the headers that need its types

#include <shellapi.h>
#endif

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

// winId() of a widget inside the owner's window would turn that widget into a native child
// window: the window itself owns what the desktop opens.
void OpenAddress(const QWidget& owner, const QString& address) {
#ifdef _WIN32
  ShellExecuteW(reinterpret_cast<HWND>(owner.window()->winId()), nullptr,
                reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
#else
  Q_UNUSED(owner);
  QDesktopServices::openUrl(QUrl::fromEncoded(address.toUtf8()));
#endif
}

}  // namespace weblinks
