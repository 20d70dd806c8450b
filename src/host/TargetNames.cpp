#include "host/TargetNames.h"

namespace host {

namespace {

// Where the name texts put a native backslash and the bytes that are not valid UTF-8.
constexpr char16_t firstStandIn = 0xF000;
constexpr char16_t lastStandIn = 0xF0FF;

bool refusedCharacter(QChar c) {
    const char16_t unit = c.unicode();
    if (unit < 0x20 || (unit >= firstStandIn && unit <= lastStandIn))
        return true;
    switch (unit) {
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case u'\\':
        return true;
    default:
        return false;
    }
}

} // namespace

bool windowsCanHold(QStringView name) {
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (const QChar c : name)
        if (refusedCharacter(c))
            return false;
    return true;
}

QString foldedName(QStringView name) {
    return name.toString().toCaseFolded();
}

} // namespace host
