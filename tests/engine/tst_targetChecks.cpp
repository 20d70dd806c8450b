// A paste onto a target that keeps less than Linux does (a FAT or exFAT stick, a Windows share), by the
// engine alone: the target's file system is said to fold names, refuse Windows' characters, or keep no
// times. What it cannot hold ends the paste with an error that names it, before any file of the
// folder, or any folder of the tree, is written; nothing is merged or renamed in silence.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/ImageDrive.h"
#include "support/RecordingProgress.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;
using testing::ImageKind;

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

    // Whatever the target refuses anywhere in the tree is found before anything is written: the first,
    // in the order the copy would meet it, ends the run, and the rest are counted, so that all of them
    // can be mended before the next Start.
    void everyProblemOfTheTreeIsFoundBeforeAnyWrite_data() { addRuleRows(); }
    void everyProblemOfTheTreeIsFoundBeforeAnyWrite() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")),
                  {"top.txt", "doc/FAQ.html", "doc/faq.html", "doc/x/plan:2024.txt", "foto/Vakantie/a.jpg",
                   "foto/vakantie/b.jpg", "z/notes."});
        fixture.fs.claimedTraits = windowsTarget();

        const engine::CopyResult result = paste(fixture, CopyCommand::FolderTree, rule, {});

        QCOMPARE(outcome(result),
                 outcome(0, host::errors::NamesFoldTogether,
                         QStringLiteral("d:\\dst\\doc\\FAQ.html en d:\\dst\\doc\\faq.html")));
        QCOMPARE(result.errorDetail, QStringLiteral("deze twee bestanden worden één"));
        QCOMPARE(result.moreErrors, 3);
        QVERIFY(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))).isEmpty());
        QVERIFY(filesPicture(fixture.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // Before Start, the same tree is looked through without writing a thing: every problem with its
    // name, what is wrong, and the folders of the list it lies in (a file's folder, which marked leaves
    // it out; folders whose own names are wrong); the run that follows still refuses the first.
    void lookBeforeStartFindsEveryProblemAndItsFolder() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")),
                  {"top.txt", "doc/FAQ.html", "doc/faq.html", "doc/x/plan:2024.txt", "foto/Vakantie/a.jpg",
                   "foto/vakantie/b.jpg", "z/notes."});
        fixture.fs.claimedTraits = windowsTarget();
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);

        const QList<engine::TargetProblem> problems = fixture.engine.lookThrough(request, fixture.progress);

        QStringList found;
        for (const engine::TargetProblem& problem : problems) {
            QStringList folders;
            for (const int index : problem.folders)
                folders.append(request.folders.value(index));
            found.append(QString::number(problem.errorNumber) + QLatin1Char(' ') + problem.path +
                         QStringLiteral(": ") + problem.detail + QStringLiteral(" in ") +
                         folders.join(QStringLiteral(", ")));
        }
        QCOMPARE(found,
                 (QStringList{
                     "86 d:\\dst\\doc\\FAQ.html en d:\\dst\\doc\\faq.html: deze twee bestanden worden één "
                     "in c:\\src\\doc",
                     "85 d:\\dst\\doc\\x\\plan:2024.txt: een dubbele punt (:) in c:\\src\\doc\\x",
                     "86 d:\\dst\\foto\\Vakantie en d:\\dst\\foto\\vakantie: deze twee mappen worden één "
                     "in c:\\src\\foto\\Vakantie, c:\\src\\foto\\vakantie",
                     "85 d:\\dst\\z\\notes.: een punt aan het eind in c:\\src\\z"}));
        QVERIFY(QDir(fixture.native(QStringLiteral("d:\\dst")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        QCOMPARE(fixture.fs.copies, 0);
        const engine::CopyResult run = fixture.run(request);
        QCOMPARE(run.problems.size(), problems.size());
        QCOMPARE(run.errorPath, problems.first().path);
    }

    // Each folder is looked at with the traits of the file system it lies on: twins below a FAT stick
    // mounted inside the target end the run, the same twins beside it on the target's own file system
    // do not, and a stick's folders that would merge are named as folders.
    void eachFolderHasTheTraitsOfItsOwnDrive_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("detail");
        QTest::newRow("folder twins on the stick")
            << QStringList{"stick/Foto/a.jpg", "stick/foto/a.jpg"}
            << outcome(0, host::errors::NamesFoldTogether,
                       QStringLiteral("d:\\dst\\stick\\Foto en d:\\dst\\stick\\foto"))
            << QStringLiteral("deze twee mappen worden één");
        QTest::newRow("a folder and a file on the stick")
            << QStringList{"stick/Foto/a.jpg", "stick/foto"}
            << outcome(0, host::errors::NamesFoldTogether,
                       QStringLiteral("d:\\dst\\stick\\Foto en d:\\dst\\stick\\foto"))
            << QStringLiteral("deze map en dit bestand worden één");
        QTest::newRow("twins beside the stick")
            << QStringList{"stick/a.jpg", "Foto/a.jpg", "foto/a.jpg"} << outcome(3) << QString();
    }
    void eachFolderHasTheTraitsOfItsOwnDrive() {
        QFETCH(QStringList, files);
        QFETCH(QString, outcome);
        QFETCH(QString, detail);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        createFolder(fixture.native(QStringLiteral("d:\\dst\\stick")));
        fixture.fs.claimedTraitsBelow.insert(QStringLiteral("d:\\dst\\stick"), windowsTarget());

        const engine::CopyResult result = paste(fixture, CopyCommand::FolderTree, PasteRule::ReplaceAll, {});

        QCOMPARE(::outcome(result), outcome);
        QCOMPARE(result.errorDetail, detail);
    }

    // The same with a real FAT stick (fusefat on an image) mounted inside the target: what the stick
    // cannot take is found by writing a probe there, and ends the run before the stick, or the
    // target's own file system beside it, gets a file or a folder.
    void realStickInsideTheTarget_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("path");
        QTest::newRow("folder twins") << QStringLiteral("stick/foto/a.jpg") << host::errors::NamesFoldTogether
                                      << QStringLiteral("d:\\dst\\stick\\Foto en d:\\dst\\stick\\foto");
        QTest::newRow("a letter the driver cannot make")
            << QStringLiteral("stick/café.txt") << host::errors::NameNotAllowed
            << QStringLiteral("d:\\dst\\stick\\café.txt");
        QTest::newRow("a file larger than FAT holds")
            << QStringLiteral("stick/groot.bin") << host::errors::FileTooLarge
            << QStringLiteral("d:\\dst\\stick\\groot.bin");
    }
    void realStickInsideTheTarget() {
        QFETCH(QString, file);
        QFETCH(int, error);
        QFETCH(QString, path);
        EngineFixture fixture;
        const QString stick = fixture.native(QStringLiteral("d:\\dst\\stick"));
        createFolder(stick);
        const ImageDrive image(ImageKind::FatThroughFuse, stick);
        if (!image.mounted())
            QSKIP(qPrintable(image.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, {"a.txt", "stick/Foto/a.jpg"});
        if (file.endsWith(QLatin1String(".bin"))) {
            QFile large(source + QLatin1Char('/') + file); // sparse: no space taken on the source
            QVERIFY(large.open(QIODevice::WriteOnly) && large.resize((qint64(1) << 32) + 1));
        } else {
            makeFiles(source, {file});
        }

        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderTree, PasteRule::ReplaceAll, {})),
                 outcome(0, error, path));
        // The stick's image lies beside its mount point.
        QCOMPARE(names(filesPicture(fixture.native(QStringLiteral("d:\\dst")))), QStringList{"stick.img"});
        QCOMPARE(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))), QStringList{"stick"});
    }

    // A folder marked in the exclusion list has no files to copy, so none of them can be refused.
    void filesOfAMarkedFolderAreNotLookedAt() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", "old/FAQ.html", "old/faq.html"});
        fixture.fs.claimedTraits = windowsTarget();
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, CopyCommand::FolderTree, PasteRule::ReplaceAll,
                       QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), {});
        RecordingProgress progress;
        progress.marked = {1};

        QCOMPARE(outcome(fixture.engine.run(request, progress)), outcome(1));
    }

    // A file larger than the target holds, or a name its driver cannot make, ends the run before any
    // file is written, naming the file and saying why.
    void filesAndNamesTheDriveCannotTake_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("detail");
        addPasteRows(
            [](QTestData& row, CopyCommand) {
                row << QStringLiteral("groot.bin") << host::errors::FileTooLarge
                    << QStringLiteral("het doelstation houdt ten hoogste ") + QLocale::system().toString(20) +
                           QStringLiteral(" bytes per bestand");
            },
            ", too large");
        addPasteRows(
            [](QTestData& row, CopyCommand) {
                row << QStringLiteral("café.txt") << host::errors::NameNotAllowed
                    << QStringLiteral("een teken dat dit station niet kan schrijven (é)");
            },
            ", beyond ASCII");
    }
    void filesAndNamesTheDriveCannotTake() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(QString, detail);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", name}); // 15 and 27 bytes
        host::TargetFolderTraits traits;
        traits.largestFile = 20;
        traits.asciiNamesOnly = true;
        fixture.fs.claimedTraits = traits;

        const engine::CopyResult result = paste(fixture, command, rule, {"a.txt", name});

        QCOMPARE(outcome(result), outcome(0, error, QStringLiteral("d:\\dst\\") + name));
        QCOMPARE(result.errorDetail, detail);
        QCOMPARE(fixture.fs.copies, 0);
    }

    // A name with a character FAT, exFAT and NTFS refuse, ending in a dot or a space, or one Windows
    // keeps for a device, ends the paste with an error that names it and says what is wrong; the file
    // system would otherwise say "not found", drop the dot, or leave a file Windows cannot open.
    void namesTheTargetCannotHoldEndTheRun_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        const std::pair<const char*, const char*> names[] = {
            {"plan:2024.txt", "een dubbele punt (:)"},
            {"wat?.txt", "een vraagteken (?)"},
            {"notes.", "een punt aan het eind"},
            {"trailing ", "een spatie aan het eind"},
            {"con.txt", "een naam die Windows voor een apparaat gebruikt"},
            {"a\x01b", "een stuurteken"}};
        for (const auto& row : names)
            addPasteRows(
                [row](QTestData& data, CopyCommand) {
                    data << QString::fromUtf8(row.first) << QString::fromUtf8(row.second);
                },
                (QByteArray(", ") + row.first).constData());
    }
    void namesTheTargetCannotHoldEndTheRun() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(QString, name);
        QFETCH(QString, why);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", name});
        fixture.fs.claimedTraits = windowsTarget();

        const engine::CopyResult result = paste(fixture, command, rule, {"a.txt", name});

        QCOMPARE(outcome(result),
                 outcome(0, host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\") + name));
        QCOMPARE(result.errorDetail, why);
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
    // said at once, before a file is written, naming the folder the same way for every command.
    // Replacing needs no time: the content is copied, and the paste is done.
    void targetWithoutTimes_data() { addPasteColumnsAndRows(); }
    void targetWithoutTimes() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt"});
        fixture.fs.claimedTraits = timelessTarget();

        const engine::CopyResult result = paste(fixture, command, rule, {"a.txt"});

        if (rule == PasteRule::OnlyWhereNeeded) {
            QCOMPARE(outcome(result), outcome(0, host::errors::TimeNotKept, QStringLiteral("d:\\dst")));
            QCOMPARE(fixture.fs.copies, 0);
        } else {
            QCOMPARE(outcome(result), outcome(1));
            QCOMPARE(filesIn(fixture, QStringLiteral("d:\\dst")), QStringList{"a.txt"});
        }
    }

    // Also where the start folder has no file of its own, a target without times ends the tree paste
    // before a folder below the target is made; the folder named is the one whose files would go there.
    void targetWithoutTimesEndsTheTreeBeforeItsFolders() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"sub/a.txt"});
        fixture.fs.claimedTraits = timelessTarget();

        const engine::CopyResult result =
            paste(fixture, CopyCommand::FolderTree, PasteRule::OnlyWhereNeeded, {});

        QCOMPARE(outcome(result), outcome(0, host::errors::TimeNotKept, QStringLiteral("d:\\dst\\sub")));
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
