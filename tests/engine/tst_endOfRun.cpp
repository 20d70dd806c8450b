// How a paste ends, by the engine alone: nothing is reported before the copies are on the disk. Every
// run ends with one flush, after everything it shows, however it ended; a write-back error is an error
// of the run, and an error met before it stays the one given.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QTest>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

// c:\src with a.txt, b.txt and sub\c.txt; an empty d:\dst; every file checked.
engine::CopyRequest prepare(EngineFixture& fixture, CopyCommand command, PasteRule rule) {
    makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", "b.txt", "sub/c.txt"});
    createFolder(fixture.native(QStringLiteral("d:\\dst")));
    return requestFor(fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"),
                      QStringLiteral("d:\\dst"), {"a.txt", "b.txt"});
}

} // namespace

class TestEndOfRun : public QObject {
    Q_OBJECT
private slots:
    // One flush a run, and nothing shown after it but the window's turns while it waits: after a run
    // that copied everything, one that failed, and one that was stopped.
    void oneFlushAfterEverythingShown_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("ending");
        for (const char* ending : {"done", "failed", "stopped"})
            addPasteRows([ending](QTestData& row, CopyCommand) { row << QString::fromLatin1(ending); },
                         (QByteArray(", ") + ending).constData());
    }
    void oneFlushAfterEverythingShown() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(QString, ending);
        EngineFixture fixture;
        const engine::CopyRequest request = prepare(fixture, command, rule);
        if (ending == QStringLiteral("failed"))
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\b.txt"), host::errors::DiskFull);
        if (ending == QStringLiteral("stopped"))
            fixture.progress.stopPressed = true;

        const engine::CopyResult result = fixture.run(request);

        QCOMPARE(result.errorNumber, ending == QStringLiteral("failed") ? host::errors::DiskFull : 0);
        QCOMPARE(fixture.fs.flushes, 1);
        const qsizetype flush = fixture.progress.calls.indexOf(QStringLiteral("flush"));
        QVERIFY(flush > 0);
        const QStringList afterTheFlush = fixture.progress.calls.mid(flush + 1);
        QCOMPARE(afterTheFlush, QStringList(afterTheFlush.size(), QStringLiteral("between")));
    }

    // A write-back error ends the run with its number, as the run's own error; one met before stays.
    void flushErrors_data() {
        QTest::addColumn<int>("copyError");
        QTest::addColumn<int>("flushError");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flushed") << 0 << 0 << outcome(2);
        QTest::newRow("write-back fails")
            << 0 << host::errors::WriteBackFailed << outcome(2, host::errors::WriteBackFailed);
        QTest::newRow("an earlier error stays")
            << host::errors::DiskFull << host::errors::WriteBackFailed
            << outcome(1, host::errors::DiskFull, QStringLiteral("d:\\dst\\b.txt"));
    }
    void flushErrors() {
        QFETCH(int, copyError);
        QFETCH(int, flushError);
        QFETCH(QString, expected);
        EngineFixture fixture;
        const engine::CopyRequest request = prepare(fixture, CopyCommand::FolderFiles, PasteRule::ReplaceAll);
        if (copyError != 0)
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\b.txt"), copyError);
        fixture.fs.failingFlush = flushError;

        QCOMPARE(outcome(fixture.run(request)), expected);
        QCOMPARE(fixture.fs.flushes, 1);
    }
};

QTEST_GUILESS_MAIN(TestEndOfRun)
#include "tst_endOfRun.moc"
