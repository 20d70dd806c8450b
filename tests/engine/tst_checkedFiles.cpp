// The paste of the files checked in the upper list, by the engine alone: only the checked files go,
// the bar moves as each rule has it, and Stop lands at its own point in each.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QFile>
#include <QTest>

using namespace testing;
using engine::PasteRule;

namespace {

engine::CopyResult paste(EngineFixture& fixture, const QStringList& checked, PasteRule rule) {
    return fixture.run(
        checkedFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), fourFiles, checked, rule));
}

} // namespace

class TestCheckedFiles : public QObject {
    Q_OBJECT
private slots:
    void copiesOnlyTheCheckedFiles_data() { addRuleRows(); }
    void copiesOnlyTheCheckedFiles() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        prepareFourFiles(fixture);

        QCOMPARE(outcome(paste(fixture, {"2.txt", "4.txt"}, rule)), outcome(2));

        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 only(filesPicture(fixture.native(QStringLiteral("c:\\src"))), {"2.txt", "4.txt"}));
        QCOMPARE(fixture.progress.calls.mid(0, 2),
                 (QStringList{"folders c:\\src\\ -> d:\\dst\\", "count 0"}));
    }

    // Replacing, every row of the list moves the bar, a checked one after its Stop test; only where
    // needed, a checked row moves it before its Stop test, an unchecked one not at all.
    void barAndStopTests_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("shown"); // count, bar and Stop test, in order
        QTest::newRow("replacing, 2 and 4 checked")
            << PasteRule::ReplaceAll << QStringList{"2.txt", "4.txt"}
            << QStringList{"count 0",   "files 1/4", "count 1", "stop?",    "files 2/4",
                           "files 3/4", "count 2",   "stop?",   "files 4/4"};
        QTest::newRow("only where needed, 2 and 4 checked")
            << PasteRule::OnlyWhereNeeded << QStringList{"2.txt", "4.txt"}
            << QStringList{"count 0", "count 1", "files 2/4", "stop?", "count 2", "files 4/4", "stop?"};
        QTest::newRow("replacing, none checked")
            << PasteRule::ReplaceAll << QStringList{}
            << QStringList{"count 0", "files 1/4", "files 2/4", "files 3/4", "files 4/4"};
        QTest::newRow("only where needed, none checked")
            << PasteRule::OnlyWhereNeeded << QStringList{} << QStringList{"count 0"};
        QTest::newRow("replacing, last rows unchecked")
            << PasteRule::ReplaceAll << QStringList{"1.txt", "2.txt"}
            << QStringList{"count 0", "count 1",   "stop?",     "files 1/4", "count 2",
                           "stop?",   "files 2/4", "files 3/4", "files 4/4"};
        QTest::newRow("only where needed, last rows unchecked")
            << PasteRule::OnlyWhereNeeded << QStringList{"1.txt", "2.txt"}
            << QStringList{"count 0", "count 1", "files 1/4", "stop?", "count 2", "files 2/4", "stop?"};
    }
    void barAndStopTests() {
        QFETCH(PasteRule, rule);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, shown);
        EngineFixture fixture;
        prepareFourFiles(fixture);

        QCOMPARE(outcome(paste(fixture, checked, rule)), outcome(static_cast<int>(checked.size())));

        QCOMPARE(fixture.progress.only({"count", "files", "stop?"}), shown);
        QCOMPARE(copiedNames(fixture), checked);
    }

    // Stop lets the file being copied finish. Replacing, the pass is left before its bar moves;
    // only where needed, after. Pressed before the first pass, the first file is still copied.
    void stopLandsAfterTheCurrentFile_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("pressedWhile"); // empty: before the first pass
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("bar");
        QTest::newRow("replacing, before the first pass")
            << PasteRule::ReplaceAll << "" << QStringList{"1.txt"} << QStringList{};
        QTest::newRow("only where needed, before the first pass")
            << PasteRule::OnlyWhereNeeded << "" << QStringList{"1.txt"} << QStringList{"files 1/4"};
        QTest::newRow("replacing, during the second file")
            << PasteRule::ReplaceAll << "d:\\dst\\2.txt" << QStringList{"1.txt", "2.txt"}
            << QStringList{"files 1/4"};
        QTest::newRow("only where needed, during the second file")
            << PasteRule::OnlyWhereNeeded << "d:\\dst\\2.txt" << QStringList{"1.txt", "2.txt"}
            << QStringList{"files 1/4", "files 2/4"};
    }
    void stopLandsAfterTheCurrentFile() {
        QFETCH(PasteRule, rule);
        QFETCH(QString, pressedWhile);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, bar);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.progress.stopPressed = pressedWhile.isEmpty();
        fixture.fs.afterCopy = [&](const QString&, const QString& target) {
            if (target == pressedWhile)
                fixture.progress.stopPressed = true;
        };

        QCOMPARE(outcome(paste(fixture, fourFiles, rule)), outcome(static_cast<int>(copied.size())));

        QCOMPARE(copiedNames(fixture), copied);
        QCOMPARE(fixture.progress.only({"files"}), bar);
    }

    // A checked file that is gone from the source by its turn ends the paste with its error and its
    // path; the files before it stay copied.
    void vanishedCheckedFile_data() { addRuleRows(); }
    void vanishedCheckedFile() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.fs.afterCopy = [&](const QString&, const QString&) {
            QFile::remove(fixture.native(QStringLiteral("c:\\src\\3.txt")));
        };

        const engine::CopyResult result = paste(fixture, fourFiles, rule);

        QCOMPARE(outcome(result), outcome(2, host::errors::FileNotFound, QStringLiteral("c:\\src\\3.txt")));
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt"}));
        QCOMPARE(fixture.progress.only({"files"}).last(), QStringLiteral("files 2/4"));
    }
};

QTEST_GUILESS_MAIN(TestCheckedFiles)
#include "tst_checkedFiles.moc"
