/*
 * Checks three text helpers of the panes: kilobyte counts, file times and the message for a drive
 * that cannot be reached. Qt Test calls a test once for each row of its _data function, and QFETCH
 * takes the row's values by column name. Locales are passed in explicitly, so the machine's own
 * settings do not decide the outcome.
 */
#include "panes/texts.h"

#include <QDateTime>
#include <QTest>

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void kilobytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale nl(QLocale::Dutch, QLocale::Netherlands);
        // 80,000,000,000 / 1024 is exactly 78,125,000, so this row and the next differ by the
        // grouping sign alone, with no rounding involved.
        QTest::newRow("80 GB, comma grouping") << qint64(80'000'000'000) << us << "78,125,000";
        QTest::newRow("80 GB, full stop grouping") << qint64(80'000'000'000) << nl << "78.125.000";
        QTest::newRow("empty drive") << qint64(0) << nl << "0";
        // 1535 / 1024 is just under 1.5 and gives 1; one byte more is exactly 1.5 and gives 2.
        QTest::newRow("just under half rounds down") << qint64(1535) << nl << "1";
        QTest::newRow("half rounds up") << qint64(1536) << nl << "2";
        // 3 * 2^40 / 1024 = 3,221,225,472, which is still above the signed 32-bit limit of
        // 2,147,483,647 after the division.
        QTest::newRow("3 TiB, beyond 32 bits") << qint64(3LL << 40) << us << "3,221,225,472";
    }
    void kilobytes() {
        QFETCH(qint64, bytes);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(panes::kilobyteText(bytes, locale), expected);
    }

    void fileTime_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("Dutch") << QLocale(QLocale::Dutch, QLocale::Netherlands) << "14:07:09";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "14:07:09";
        QTest::newRow("C") << QLocale::c() << "14:07:09";
    }
    void fileTime() {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString text = panes::fileTimeText(when.toSecsSinceEpoch(), locale);
        // The date part comes from the locale itself, so a change in Qt's locale data does not
        // break the test; only the time is spelled out.
        QCOMPARE(text, locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time);
    }

    // Where the locale's short time has no seconds, they follow the minutes.
    void fileTimeKeepsSecondsInTwelveHourTime() {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString text = panes::fileTimeText(when.toSecsSinceEpoch(), us);
        // Two separate searches leave open which kind of space the locale puts before PM.
        QVERIFY2(text.contains(QStringLiteral("2:07:09")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("PM")), qPrintable(text));
    }

    void stationMessage() {
        QCOMPARE(panes::stationMessage(QStringLiteral("e:\\")),
                 QStringLiteral("Het station e:\\ is niet beschikbaar!"));
    }
};

QTEST_MAIN(TestTexts)
#include "tst_texts.moc"
