// The web addresses that the window's link buttons and labels open, and opening them. The
// addresses are pure functions over texts: the site roots come in as arguments, the typed number
// and the version as the controls hold them.
#pragma once

#include <QString>
#include <QStringView>

class QWidget;

namespace weblinks {

// The text as a query value: UTF-8, every character but the unreserved ones (A-Z a-z 0-9 - . _ ~)
// percent-encoded with upper-case hex. QueryValue(u"1&qq=x#y") == "1%26qq%3Dx%23y".
QString QueryValue(QStringView text);

// The maker's identity-number page with the typed number:
// OnlineAddress(u"https://m.example", u"11010119900307803X", u"1.0")
//   == "https://m.example/data/ShenFenZheng/index.asp?Num=11010119900307803X&qq=Tovrand1.0".
QString OnlineAddress(QStringView makerSiteRoot, QStringView cardNumber, QStringView version);

// The maker's start page with the tool's name and version: "https://m.example/?qq=Tovrand1.0".
QString UpdateAddress(QStringView makerSiteRoot, QStringView version);

// The maker's download section of free tools: "https://m.example/XiaZai/?cls=12&qq=Tovrand1.0".
QString MoreToolsAddress(QStringView makerSiteRoot, QStringView version);

// The resource-sharing site's start page: "https://s.example/?qq=Tovrand1.0".
QString ShareAddress(QStringView shareSiteRoot, QStringView version);

// Hands the address to the desktop's open action for web addresses; the result is not examined.
// The owner is the top-level window that holds `owner` (the skin's frame, when there is one).
void OpenAddress(const QWidget& owner, const QString& address);

}  // namespace weblinks
