/*
 * Runs the routine that ends a path in a backslash over a table of paths. The path goes in and
 * comes out through one member of the window, PathWithBackslash: the test writes it, calls the
 * routine without arguments and reads the same member back, so a window must exist before the
 * call.
 */
#include "main/modDravelin.h"
#include "support/WindowFixture.h"

#include <QTest>

class TestModDravelin : public QObject {
    Q_OBJECT
private slots:
    void makePathWithBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder gets one") << "c:\\data"
                                         << "c:\\data\\";
        QTest::newRow("root stays") << "c:\\"
                                    << "c:\\";
        QTest::newRow("already ends in one") << "c:\\data\\"
                                             << "c:\\data\\";
        QTest::newRow("drive only") << "c:"
                                    << "c:\\";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        // Only a backslash counts as an ending: the slash stays and one character is added after
        // it.
        QTest::newRow("slash is not a backslash") << "c:\\data/"
                                                  << "c:\\data/\\";
    }
    void makePathWithBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        testing::WindowFixture fixture;
        fixture.form->PathWithBackslash = path;
        modDravelin::MakePathWithBackslashSub();
        QCOMPARE(fixture.form->PathWithBackslash, expected);
    }
};

QTEST_MAIN(TestModDravelin)
#include "tst_modDravelin.moc"
