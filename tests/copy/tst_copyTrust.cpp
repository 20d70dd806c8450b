// What a paste run may be trusted with, seen through the real window on temporary drives: a target that
// is the source's own folder, however it is reached, is refused before the panel opens. What the copy
// itself guarantees on a real drive (case twins, a file that changed after it was listed, links in the
// target, the privacy of new folders, the sweep of a killed copy's temporaries):
// tests/engine/tst_copyGuarantees.cpp.

#include "support/PasteRuns.h"
#include "support/TreeFiles.h"
#include "support/UndoAtTheEnd.h"

#include <QFile>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace testing;

class TestCopyTrust : public QObject {
    Q_OBJECT
private slots:
    // A folder of the source bind-mounted as the target is the source's own folder, however it is
    // reached: the tree copy is refused, and nothing in the source is written.
    void targetBoundIntoTheSourceIsRefused() {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        WindowFixture fixture;
        const QString inner = fixture.drives.native(QStringLiteral("c:\\src\\inner"));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"x.txt", "inner/x.txt"});
        const QStringList before = filesPicture(fixture.drives.native(QStringLiteral("c:\\src")));
        const QString bound = fixture.drives.native(QStringLiteral("d:\\tgt"));
        createFolder(bound);
        if (::mount(QFile::encodeName(inner).constData(), QFile::encodeName(bound).constData(), nullptr,
                    MS_BIND, nullptr) != 0)
            QSKIP("this machine does not allow a bind mount");
        const UndoAtTheEnd unmount([&] { ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH); });
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\tgt"));

        PasteDriver(fixture).paste(1);

        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(
            fixture.toolkit.messages[0].prompt,
            QStringLiteral("Kopie opdracht geweigerd!\n\rDoel directorie bevindt zich in bron directorie."));
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))), before);
    }
};

QTEST_MAIN(TestCopyTrust)
#include "tst_copyTrust.moc"
