// "Only where needed", by the engine alone, in the folder, tree and checked-files pastes: a file goes
// where the target lacks it or where its time falls in another tick; hidden targets count, sizes and
// contents do not.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <utility>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

const std::pair<CopyCommand, const char*> commands[] = {{CopyCommand::FolderFiles, "folder"},
                                                        {CopyCommand::FolderTree, "tree"},
                                                        {CopyCommand::CheckedFiles, "checked files"}};

// The paste of c:\src into d:\dst, only where needed, the upper list holding and checking the names.
engine::CopyRequest whereNeeded(EngineFixture& fixture, CopyCommand command, const QStringList& names) {
    const QString source = QStringLiteral("c:\\src");
    const QString target = QStringLiteral("d:\\dst");
    switch (command) {
    case CopyCommand::FolderFiles:
        break;
    case CopyCommand::FolderTree:
        return folderTree(fixture.engine, source, target, PasteRule::OnlyWhereNeeded);
    case CopyCommand::CheckedFiles:
        return checkedFiles(source, target, names, names, PasteRule::OnlyWhereNeeded);
    }
    return folderFiles(source, target, PasteRule::OnlyWhereNeeded);
}

} // namespace

class TestOnlyWhereNeeded : public QObject {
    Q_OBJECT
private slots:
    // The source file's time is 1700000000.5 seconds. Only the second decides: a newer target is
    // replaced as well as an older one, an equal second is left alone whatever the content; a hidden
    // target is looked at like any other, and a target of another case is another file.
    void timeDecides_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<QString>("name");       // of the source file
        QTest::addColumn<QString>("targetName"); // empty: the target has no file
        QTest::addColumn<qint64>("targetSeconds");
        QTest::addColumn<int>("targetNanoseconds");
        QTest::addColumn<bool>("copied");
        struct Case {
            const char* tag;
            const char* name;
            const char* targetName;
            qint64 seconds;
            int nanoseconds;
            bool copied;
        };
        const Case cases[] = {
            {"missing target", "f.txt", "", 0, 0, true},
            {"same time, other content", "f.txt", "f.txt", 1700000000, 500000000, false},
            {"same second, other nanoseconds", "f.txt", "f.txt", 1700000000, 900, false},
            {"older target", "f.txt", "f.txt", 1500000000, 0, true},
            {"the second before", "f.txt", "f.txt", 1699999999, 999999999, true},
            {"newer target", "f.txt", "f.txt", 1800000000, 0, true},
            {"hidden target, same time", ".f", ".f", 1700000000, 0, false},
            {"hidden target, older", ".f", ".f", 1600000000, 0, true},
            {"target of another case", "f.txt", "F.TXT", 1700000000, 500000000, true},
        };
        for (const auto& [command, commandName] : commands)
            for (const Case& c : cases)
                QTest::addRow("%s, %s", commandName, c.tag)
                    << command << QString::fromLatin1(c.name) << QString::fromLatin1(c.targetName)
                    << c.seconds << c.nanoseconds << c.copied;
    }
    void timeDecides() {
        QFETCH(CopyCommand, command);
        QFETCH(QString, name);
        QFETCH(QString, targetName);
        QFETCH(qint64, targetSeconds);
        QFETCH(int, targetNanoseconds);
        QFETCH(bool, copied);
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src\\") + name);
        const QString target = fixture.native(QStringLiteral("d:\\dst\\") + name);
        createFile(source, "source content");
        setMtimeNs(source, 1700000000, 500000000);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const QString other = fixture.native(QStringLiteral("d:\\dst\\") + targetName);
        if (!targetName.isEmpty()) {
            createFile(other, "target");
            setMtimeNs(other, targetSeconds, targetNanoseconds);
        }
        const qint64 otherTime = mtimeNs(other);

        QCOMPARE(outcome(fixture.run(whereNeeded(fixture, command, {name}))), outcome(copied ? 1 : 0));

        QCOMPARE(readFile(target), copied ? QByteArray("source content") : QByteArray("target"));
        QCOMPARE(mtimeNs(target), copied ? mtimeNs(source) : otherTime);
        if (!targetName.isEmpty() && targetName != name)
            QCOMPARE(readFile(other), QByteArray("target"));
    }

    // Where one of the two file systems keeps times to two seconds, times in the same two seconds are
    // equal: a copy on FAT of a file from an odd second is current, one from the tick before is not.
    void timesCompareWithinTheCoarserTick_data() {
        QTest::addColumn<int>("tick");
        QTest::addColumn<qint64>("targetSeconds");
        QTest::addColumn<bool>("copied");
        QTest::newRow("seconds, same second") << 1 << qint64(1600000001) << false;
        QTest::newRow("seconds, the second before") << 1 << qint64(1600000000) << true;
        QTest::newRow("two seconds, same tick") << 2 << qint64(1600000000) << false;
        QTest::newRow("two seconds, the tick before") << 2 << qint64(1599999999) << true;
        QTest::newRow("two seconds, the tick after") << 2 << qint64(1600000002) << true;
    }
    void timesCompareWithinTheCoarserTick() {
        QFETCH(int, tick);
        QFETCH(qint64, targetSeconds);
        QFETCH(bool, copied);
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src\\a.txt"));
        createFile(source, "source");
        setMtimeNs(source, 1600000001, 500000000);
        const QString target = fixture.native(QStringLiteral("d:\\dst\\a.txt"));
        createFile(target, "target");
        setMtimeNs(target, targetSeconds, 0);
        host::TargetFolderTraits traits;
        traits.timeTick = tick;
        fixture.fs.claimedTraits = traits;

        QCOMPARE(outcome(fixture.run(whereNeeded(fixture, CopyCommand::FolderFiles, {}))),
                 outcome(copied ? 1 : 0));

        QCOMPARE(fixture.fs.copies, copied ? 1 : 0);
        QCOMPARE(readFile(target), copied ? QByteArray("source") : QByteArray("target"));
    }

    // A second paste of an unchanged source copies nothing.
    void secondPasteCopiesNothing_data() {
        QTest::addColumn<CopyCommand>("command");
        for (const auto& [command, name] : commands)
            QTest::newRow(name) << command;
    }
    void secondPasteCopiesNothing() {
        QFETCH(CopyCommand, command);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")),
                  {"a.txt", "b.txt", "empty", ".hidden", "sub/c.txt", "sub/deeper/d.txt", "sub/empty"});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const QStringList checked{"a.txt", "b.txt"};
        engine::CopyRequest first = whereNeeded(fixture, command, checked);
        first.rule = PasteRule::ReplaceAll;
        QVERIFY(fixture.run(first).filesCopied > 0);
        const int firstCopies = fixture.fs.copies;
        const QStringList before = filesPicture(fixture.native(QStringLiteral("d:\\dst")));

        QCOMPARE(outcome(fixture.run(whereNeeded(fixture, command, checked))), outcome(0));

        QCOMPARE(fixture.fs.copies, firstCopies);
        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))), before);
    }

    // Blind to hidden targets, every hidden file would be copied again on every paste, and a read-only
    // one (a .netrc) would fail every later one.
    void hiddenTargetsAreSeen() {
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, {".profile", ".netrc", "a.txt"});
        QVERIFY(::chmod(QFile::encodeName(source + QStringLiteral("/.netrc")).constData(), 0444) == 0);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        QCOMPARE(outcome(fixture.run(whereNeeded(fixture, CopyCommand::FolderFiles, {}))), outcome(3));

        QCOMPARE(outcome(fixture.run(whereNeeded(fixture, CopyCommand::FolderFiles, {}))), outcome(0));

        QCOMPARE(fixture.fs.copies, 3);
        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))), filesPicture(source));
    }

    // A folder in the target where the file would go is no file of that name: the copy is tried, and
    // the paste ends with the error that names it, the folder left as it was.
    void folderWhereTheFileWouldGo() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"f.txt"});
        makeFiles(fixture.native(QStringLiteral("d:\\dst\\f.txt")), {"inside"});

        const engine::CopyResult result = fixture.run(whereNeeded(fixture, CopyCommand::FolderFiles, {}));

        QVERIFY(result.errorNumber != 0);
        QCOMPARE(result.errorPath, QStringLiteral("d:\\dst\\f.txt"));
        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))).size(), 1);
        QVERIFY(QDir(fixture.native(QStringLiteral("d:\\dst\\f.txt"))).exists());
    }
};

QTEST_GUILESS_MAIN(TestOnlyWhereNeeded)
#include "tst_onlyWhereNeeded.moc"
