#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace host::names {

// Native names are bytes; the program shows texts. A name maps to a text that maps back to exactly the
// same bytes: a backslash (which separates components in a drive-letter path) becomes U+F05C, and each
// byte that is not part of valid UTF-8 becomes U+F000 + byte. A name that really holds a character of
// that private range has its bytes mapped one by one, so no two names share a text.
QString toText(const QByteArray& nativeName);
QByteArray toNative(QStringView text);

} // namespace host::names
