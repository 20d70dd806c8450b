// Native names and their texts: every name maps to a text that maps back to exactly its bytes, and
// no two names share a text, so listing, copying and comparing never mix two files up.
#include "host/linux/NameCodec.h"

#include <QHash>
#include <QTest>

#include <random>

namespace {

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// What a text must be for every name: its bytes come back, it holds no backslash (which separates the
// components of a drive-letter path), and it is valid UTF-16, which every Qt text function expects.
QString faultOf(const QByteArray& name) {
    const QString text = host::names::toText(name);
    if (host::names::toNative(text) != name)
        return QStringLiteral("does not map back: ") + hex(name);
    if (text.contains(QLatin1Char('\\')))
        return QStringLiteral("holds a backslash: ") + hex(name);
    if (!text.isValidUtf16())
        return QStringLiteral("is not valid UTF-16: ") + hex(name);
    return {};
}

// One piece of a name: mostly what real names hold (ASCII, valid UTF-8 of any plane), and plenty of
// what the mapping must escape (bytes of broken UTF-8, backslashes, characters of the private range
// that the escapes use, encoded surrogates and overlong forms).
QByteArray randomPiece(std::mt19937& random) {
    const auto pick = [&random](unsigned low, unsigned high) {
        return std::uniform_int_distribution<unsigned>(low, high)(random);
    };
    const auto utf8 = [](char32_t c) { return QString::fromUcs4(&c, 1).toUtf8(); };
    switch (pick(0, 7)) {
    case 0: { // any byte but the separator and NUL
        unsigned byte = pick(1, 254);
        if (byte >= '/')
            ++byte;
        return QByteArray(1, static_cast<char>(byte));
    }
    case 1: { // printable ASCII
        const unsigned c = pick(0x20, 0x7E);
        return QByteArray(1, c == '/' ? 'x' : static_cast<char>(c));
    }
    case 2:
        return QByteArrayLiteral("\\");
    case 3: // the private range of the escapes, and just beside it
        return utf8(pick(0xEFF0, 0xF10F));
    case 4: { // any other character of the basic plane
        const char32_t c = pick(0x80, 0xFFFD);
        return c >= 0xD800 && c <= 0xDFFF ? utf8(U'\u00E9') : utf8(c);
    }
    case 5: // beyond the basic plane: surrogate pairs in the text
        return utf8(pick(0x10000, 0x10FFFF));
    case 6: { // a surrogate encoded on its own, which UTF-8 forbids
        const auto second = static_cast<char>(pick(0xA0, 0xBF));
        const auto third = static_cast<char>(pick(0x80, 0xBF));
        return QByteArray("\xED") + second + third;
    }
    default: { // an overlong form, and a sequence cut short
        if (pick(0, 1) == 0)
            return QByteArrayLiteral("\xC0\xAF");
        const QByteArray whole = utf8(pick(0x800, 0xD7FF));
        return whole.left(pick(1, 2));
    }
    }
}

QByteArray randomName(std::mt19937& random) {
    const int length = std::uniform_int_distribution<int>(1, 255)(random);
    QByteArray name;
    while (name.size() < length)
        name += randomPiece(random);
    name.truncate(length);
    return name;
}

} // namespace

class TestNameCodec : public QObject {
    Q_OBJECT
private slots:
    // Names that lie on the edges of the mapping, one by one.
    void mapsBack_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("foto.jpg");
        QTest::newRow("accents") << QByteArray("kopi\xC3\xABren");
        QTest::newRow("backslash") << QByteArray("\\");
        QTest::newRow("backslashes only") << QByteArray("\\\\\\");
        QTest::newRow("backslash in a name") << QByteArray("a\\b.txt");
        QTest::newRow("first private character") << QByteArray("\xEF\x80\x80");
        QTest::newRow("private character of the backslash") << QByteArray("\xEF\x81\x9C");
        QTest::newRow("last private character") << QByteArray("\xEF\x83\xBF");
        QTest::newRow("just past the private range") << QByteArray("\xEF\x84\x80");
        QTest::newRow("private characters and backslashes")
            << QByteArray("\\\xEF\x81\x9C\\\xEF\x80\x80\xEF\x83\xBF\\");
        QTest::newRow("lone continuation byte") << QByteArray("\x80");
        QTest::newRow("byte 255") << QByteArray("\xFF");
        QTest::newRow("latin-1 name") << QByteArray("caf\xE9");
        QTest::newRow("private character cut short") << QByteArray("\xEF\x81");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
        QTest::newRow("beyond the basic plane") << QByteArray("\xF0\x9F\x93\x81");
        QTest::newRow("beyond the last character") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("longest name") << QByteArray(255, '\xEF');
    }
    void mapsBack() {
        QFETCH(QByteArray, name);
        const QString fault = faultOf(name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Names whose texts could be confused: each pair must give two texts.
    void neighboursStayApart_data() {
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("other");
        QTest::newRow("backslash, and the private character it becomes")
            << QByteArray("\\") << QByteArray("\xEF\x81\x9C");
        QTest::newRow("invalid byte, and the private character it becomes")
            << QByteArray("\xFF") << QByteArray("\xEF\x83\xBF");
        QTest::newRow("latin-1 and UTF-8 of the same letter") << QByteArray("\xE9") << QByteArray("\xC3\xA9");
    }
    void neighboursStayApart() {
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, other);
        QVERIFY(host::names::toText(one) != host::names::toText(other));
    }

    // Thousands of arbitrary names from a fixed seed: each maps back, and no two share a text.
    void arbitraryNamesMapBackAndStayApart() {
        std::mt19937 random(20231113);
        QHash<QString, QByteArray> nameOfText;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray name = randomName(random);
            QVERIFY(!name.isEmpty() && name.size() <= 255 && !name.contains('/') && !name.contains('\0'));
            const QString fault = faultOf(name);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            const QString text = host::names::toText(name);
            const QByteArray earlier = nameOfText.value(text, name);
            QVERIFY2(earlier == name, qPrintable(hex(name) + QStringLiteral(" and ") + hex(earlier) +
                                                 QStringLiteral(" share a text")));
            nameOfText.insert(text, name);
        }
    }
};

QTEST_GUILESS_MAIN(TestNameCodec)

#include "tst_nameCodec.moc"
