/*
 * Converts file names between native bytes and UTF-16 text without losing a byte. toText decodes
 * strictly and moves what it cannot show as itself into U+F000 to U+F0FF; toNative takes those
 * units back to single bytes and encodes the rest as UTF-8. The two must change together, since
 * the round trip rests on both using the same range.
 */
#include "host/linux/NameCodec.h"

namespace host::names {

namespace {

constexpr char16_t kEscapeBase = 0xF000;
// Equals kEscapeBase + 0x5C, so toNative restores the backslash through its general escape branch.
constexpr char16_t kBackslash = 0xF05C;

bool isEscape(char32_t c) {
    return c >= 0xF000 && c <= 0xF0FF;
}

// Length of the valid UTF-8 sequence starting at s[i] and its code point, or 0 when invalid.
int decodeUtf8(const QByteArray& s, qsizetype i, char32_t& out) {
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    int len;
    char32_t cp;
    if (c < 0x80)
        return out = c, 1;
    if ((c & 0xE0) == 0xC0)
        len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        len = 4, cp = c & 0x07;
    else
        return 0;
    if (i + len > s.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Overlong forms must fail: C0 AF would decode to 0x2F and come back as the one byte 2F, a
    // different name.
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

} // namespace

QString toText(const QByteArray& nativeName) {
    QString text;
    text.reserve(nativeName.size());
    for (qsizetype i = 0; i < nativeName.size();) {
        char32_t cp = 0;
        const int len = decodeUtf8(nativeName, i, cp);
        // A lone byte E9 becomes U+F0E9. A real U+F05C, bytes EF 81 9C, becomes U+F0EF U+F081
        // U+F09C; passed through unchanged, it would come back as a backslash.
        if (len == 0 || isEscape(cp)) {
            // Invalid bytes, and the bytes of a literal private-range character, one by one.
            const int count = len == 0 ? 1 : len;
            for (int k = 0; k < count; ++k)
                text.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(nativeName[i + k]))));
            i += count;
        } else if (cp == U'\\') {
            text.append(QChar(kBackslash));
            ++i;
        } else {
            if (QChar::requiresSurrogates(cp)) {
                text.append(QChar(QChar::highSurrogate(cp)));
                text.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                text.append(QChar(char16_t(cp)));
            }
            i += len;
        }
    }
    return text;
}

QByteArray toNative(QStringView text) {
    // Nearly every name is plain ASCII, one byte a character: written straight into place, as every
    // copy and every look asks for a name.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* const out = bytes.data();
    qsizetype i = 0;
    // Each unit handled here yields exactly one byte, so the index serves both sides. The first
    // other unit ends the loop.
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            out[i] = static_cast<char>(u);
        else if (isEscape(u))
            out[i] = static_cast<char>(u - kEscapeBase);
        else
            break;
    }
    if (i == text.size())
        return bytes;
    // Keeps the i bytes already written and drops the uninitialized rest before appending.
    bytes.truncate(i);
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (isEscape(u)) {
            bytes.append(static_cast<char>(u - kEscapeBase));
        } else if (u < 0x80) {
            bytes.append(static_cast<char>(u));
        } else {
            qsizetype len = 1;
            // Both halves of a surrogate pair must be encoded together, as they form one character
            // of four bytes.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                QChar::isLowSurrogate(text[i + 1].unicode()))
                len = 2;
            bytes.append(text.mid(i, len).toUtf8());
            i += len - 1;
        }
    }
    return bytes;
}

} // namespace host::names
