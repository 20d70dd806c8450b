#include "controls/ShownNames.h"

namespace controls {

namespace {

// The name codec's range: U+F000 + byte for a byte that is not UTF-8, and U+F05C for a backslash.
constexpr char16_t kEscapeFirst = 0xF000;
constexpr char16_t kEscapeLast = 0xF0FF;
constexpr char16_t kBackslash = 0xF05C;

constexpr char16_t kBackslashStandIn = 0x2216; // SET MINUS, a backslash that is no separator
constexpr char16_t kByteStandIn = QChar::ReplacementCharacter;

} // namespace

QString shownName(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u == kBackslash)
            c = QChar(kBackslashStandIn);
        else if (u >= kEscapeFirst && u <= kEscapeLast)
            c = QChar(kByteStandIn);
    }
    return shown;
}

QString ShownNameDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    if (value.userType() == QMetaType::QString)
        return shownName(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

} // namespace controls
