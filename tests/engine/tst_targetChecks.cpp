// A paste onto a target that keeps less than Linux does (a FAT or exFAT stick, a Windows share), by the
// engine alone: the target's file system is said to fold names, refuse Windows' characters, or keep no
// times. What it cannot hold ends the paste with an error that names it, before any file of the
// folder, or any folder of the tree, is written; nothing is merged or renamed in silence.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QTest>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

// Every paste here goes from c:\src into d:\dst; the upper list holds the visible files, those
// named checked.
engine::CopyResult paste(EngineFixture& fixture, CopyCommand command, PasteRule rule,
                         const QStringList& checked) {
    createFolder(fixture.native(QStringLiteral("d:\\dst")));
    return fixture.run(requestFor(fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"),
                                  QStringLiteral("d:\\dst"), checked));
}

QStringList filesIn(EngineFixture& fixture, const QString& folder) {
    return QDir(fixture.native(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void addPasteColumnsAndRows() {
    QTest::addColumn<CopyCommand>("command");
    QTest::addColumn<PasteRule>("rule");
    addPasteRows();
}

host::TargetFolderTraits foldingTarget() {
    host::TargetFolderTraits traits;
    traits.foldsNames = true;
    return traits;
}

host::TargetFolderTraits windowsTarget() {
    host::TargetFolderTraits traits;
    traits.foldsNames = true;
    traits.windowsNames = true;
    return traits;
}

host::TargetFolderTraits timelessTarget() {
    host::TargetFolderTraits traits;
    traits.keepsTimes = false;
    return traits;
}

} // namespace

class TestTargetChecks : public QObject {
    Q_OBJECT
private slots:
    // FAQ.html and faq.html would become one file: the paste ends naming both, and no file of the
    // folder is copied, not even one listed before them.
    void namesTheTargetFoldsEndTheRun_data() { addPasteColumnsAndRows(); }
    void namesTheTargetFoldsEndTheRun() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"FAQ.html", "a.txt", "faq.html"});
        fixture.fs.claimedTraits = foldingTarget();

        QCOMPARE(outcome(paste(fixture, command, rule, {"FAQ.html", "a.txt", "faq.html"})),
                 outcome(0, host::errors::NamesFoldTogether,
                         QStringLiteral("d:\\dst\\FAQ.html en d:\\dst\\faq.html")));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // Folders Foto and foto of a tree would become one folder: the paste ends before a folder below
    // the target is made.
    void folderNamesTheTargetFoldsEndTheRun_data() { addRuleRows(); }
    void folderNamesTheTargetFoldsEndTheRun() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"Foto/a.jpg", "foto/b.jpg", "c.txt"});
        fixture.fs.claimedTraits = foldingTarget();

        QCOMPARE(
            outcome(paste(fixture, CopyCommand::FolderTree, rule, {})),
            outcome(0, host::errors::NamesFoldTogether, QStringLiteral("d:\\dst\\Foto en d:\\dst\\foto")));
        QVERIFY(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))).isEmpty());
        QCOMPARE(fixture.fs.copies, 0);
    }

    // Twins in a folder further down the tree end the walk there: the folders before it are copied.
    void twinsBelowEndTheWalkThere() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"top.txt", "sub/A.txt", "sub/a.txt"});
        fixture.fs.claimedTraits = foldingTarget();

        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderTree, PasteRule::ReplaceAll, {})),
                 outcome(1, host::errors::NamesFoldTogether,
                         QStringLiteral("d:\\dst\\sub\\A.txt en d:\\dst\\sub\\a.txt")));
        QCOMPARE(names(filesPicture(fixture.native(QStringLiteral("d:\\dst")))), QStringList{"top.txt"});
    }

    // A name with a character FAT and exFAT refuse, or ending in a dot or a space, ends the paste with
    // an error that names it; the file system would otherwise say "not found" or drop the dot.
    void namesTheTargetCannotHoldEndTheRun_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("name");
        for (const char* name : {"plan:2024.txt", "wat?.txt", "notes.", "trailing "})
            addPasteRows([name](QTestData& row, CopyCommand) { row << QString::fromUtf8(name); },
                         (QByteArray(", ") + name).constData());
    }
    void namesTheTargetCannotHoldEndTheRun() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(QString, name);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", name});
        fixture.fs.claimedTraits = windowsTarget();

        QCOMPARE(outcome(paste(fixture, command, rule, {"a.txt", name})),
                 outcome(0, host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\") + name));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // A folder of the tree whose name the target cannot hold: no folder below the target is made.
    void folderNameTheTargetCannotHoldEndsTheRun_data() { addRuleRows(); }
    void folderNameTheTargetCannotHoldEndsTheRun() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"ok/a.txt", "ok/deel 2./b.txt"});
        fixture.fs.claimedTraits = windowsTarget();

        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderTree, rule, {})),
                 outcome(0, host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\ok\\deel 2.")));
        QVERIFY(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // A target that keeps no time would be copied again by every later "only where needed": that is
    // said at once, in both rules, before a file is written.
    void targetWithoutTimesEndsTheRun_data() { addPasteColumnsAndRows(); }
    void targetWithoutTimesEndsTheRun() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt"});
        fixture.fs.claimedTraits = timelessTarget();

        QCOMPARE(outcome(paste(fixture, command, rule, {"a.txt"})),
                 outcome(0, host::errors::TimeNotKept, QStringLiteral("d:\\dst\\")));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // Also where the start folder has no file of its own, a target without times ends the tree paste
    // before a folder below the target is made.
    void targetWithoutTimesEndsTheTreeBeforeItsFolders() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"sub/a.txt"});
        fixture.fs.claimedTraits = timelessTarget();

        const engine::CopyResult result = paste(fixture, CopyCommand::FolderTree, PasteRule::ReplaceAll, {});

        QCOMPARE(result.errorNumber, host::errors::TimeNotKept);
        QCOMPARE(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))), QStringList());
    }

    // Only what the paste would write counts: a folder without files is no reason to stop on a target
    // without times, and a name the target cannot hold, or a twin it would fold, is no reason while it
    // is not checked.
    void onlyWhatIsWrittenIsChecked_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("timeless"); // or a target with Windows' names
        QTest::newRow("empty folder, target without times")
            << CopyCommand::FolderFiles << QStringList{"sub/a.txt"} << QStringList{} << true;
        QTest::newRow("unchecked name the target cannot hold")
            << CopyCommand::CheckedFiles << QStringList{"a.txt", "plan:2024.txt"} << QStringList{"a.txt"}
            << false;
        QTest::newRow("unchecked twin the target folds")
            << CopyCommand::CheckedFiles << QStringList{"a.txt", "A.txt"} << QStringList{"a.txt"} << false;
    }
    void onlyWhatIsWrittenIsChecked() {
        QFETCH(CopyCommand, command);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checked);
        QFETCH(bool, timeless);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        fixture.fs.claimedTraits = timeless ? timelessTarget() : windowsTarget();

        QCOMPARE(outcome(paste(fixture, command, PasteRule::ReplaceAll, checked)),
                 outcome(static_cast<int>(checked.size())));
        QCOMPARE(filesIn(fixture, QStringLiteral("d:\\dst")), checked);
    }

    // Names that only look alike to Linux are fine on a target that neither folds nor refuses them.
    void aTargetOfLinuxTakesEveryName() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")),
                  {"FAQ.html", "faq.html", "plan:2024.txt", "notes."});

        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderFiles, PasteRule::ReplaceAll, {})), outcome(4));

        QCOMPARE(filesIn(fixture, QStringLiteral("d:\\dst")), filesIn(fixture, QStringLiteral("c:\\src")));
    }
};

QTEST_GUILESS_MAIN(TestTargetChecks)
#include "tst_targetChecks.moc"
