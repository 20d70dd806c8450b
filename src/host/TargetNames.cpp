/*
 * Explains in a few Dutch words why a target cannot hold a name; an empty text means no objection.
 * whyTargetCannotHold applies the Windows rules first where the traits ask for them, then the
 * ASCII limit, and the first objection found is the one returned. foldedName stands apart and
 * serves comparison of names.
 */
#include "host/TargetNames.h"

#include <QStringList>

namespace host {

namespace {

// Where the name texts put a native backslash and the bytes that are not valid UTF-8.
constexpr char16_t backslashStandIn = 0xF05C;
constexpr char16_t firstStandIn = 0xF000;
constexpr char16_t lastStandIn = 0xF0FF;

QString whyCharacterRefused(QChar c) {
    const char16_t unit = c.unicode();
    // Has to come before the range test below, since 0xF05C lies inside that range and would be
    // reported as a bad byte.
    if (unit == backslashStandIn)
        return QStringLiteral("een backslash (\\)");
    if (unit >= firstStandIn && unit <= lastStandIn)
        return QStringLiteral("een byte die geen UTF-8-teken is");
    if (unit < 0x20)
        return QStringLiteral("een stuurteken");
    switch (unit) {
    case u':':
        return QStringLiteral("een dubbele punt (:)");
    case u'*':
        return QStringLiteral("een sterretje (*)");
    case u'?':
        return QStringLiteral("een vraagteken (?)");
    case u'"':
        return QStringLiteral("een aanhalingsteken (\")");
    case u'<':
    case u'>':
        return QStringLiteral("een punthaak (") + c + QLatin1Char(')');
    case u'|':
        return QStringLiteral("een verticale streep (|)");
    case u'\\':
        return QStringLiteral("een backslash (\\)");
    default:
        return {};
    }
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9: Windows opens a device for them, whatever follows
// the first dot.
bool isDeviceName(QStringView name) {
    // Only the part before the first dot counts, without surrounding spaces and in capitals:
    // "nul.tar.gz" and "Nul .txt" both give NUL.
    const qsizetype dot = name.indexOf(u'.');
    const QString stem = name.left(dot < 0 ? name.size() : dot).toString().trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem))
        return true;
    // The length test also guards at(3). COM0 and COM10 are ordinary names here.
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

} // namespace

QString whyWindowsCannotHold(QStringView name) {
    if (name.isEmpty())
        return QStringLiteral("een lege naam");
    for (const QChar c : name) {
        QString why = whyCharacterRefused(c);
        if (!why.isEmpty())
            return why;
    }
    // name is not empty here, and its characters have each passed; what remains are rules about
    // the name as a whole.
    if (name.endsWith(u'.'))
        return QStringLiteral("een punt aan het eind");
    if (name.endsWith(u' '))
        return QStringLiteral("een spatie aan het eind");
    if (isDeviceName(name))
        return QStringLiteral("een naam die Windows voor een apparaat gebruikt");
    return {};
}

QString whyTargetCannotHold(QStringView name, const TargetFolderTraits& traits) {
    if (traits.windowsNames) {
        QString why = whyWindowsCannotHold(name);
        if (!why.isEmpty())
            return why;
    }
    if (traits.asciiNamesOnly)
        for (qsizetype i = 0; i < name.size(); ++i)
            if (name[i].unicode() > 0x7E) {
                // A character outside the basic plane takes two UTF-16 units; both are quoted, or
                // the message would show half a character.
                const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
                return QStringLiteral("een teken dat dit station niet kan schrijven (") +
                       name.mid(i, length).toString() + QLatin1Char(')');
            }
    return {};
}

// "README.txt" and "ReadMe.TXT" both become "readme.txt".
QString foldedName(QStringView name) {
    return name.toString().toCaseFolded();
}

} // namespace host
