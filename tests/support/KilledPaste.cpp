#include "support/KilledPaste.h"

#include "engine/CopyEngine.h"
#include "host/linux/LinuxFileSystem.h"
#include "host/testing/SteppingClock.h"
#include "support/EngineFixture.h"
#include "support/RecordingProgress.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace testing {

namespace {

// Tells the thread that stops in the big file whether a file has its name yet.
class NamingProgress : public RecordingProgress {
public:
    std::atomic<qint32> named = 0;
    void showFilesCopied(qint32 count) override {
        RecordingProgress::showFilesCopied(count);
        named.store(count);
    }
};

} // namespace

int pasteUntilKilled(const char* driveC, const char* driveD, qint64 bigBytes, int copyThreads) {
    host::LinuxFileSystem fs(host::drivesAt({{QLatin1Char('c'), QString::fromLocal8Bit(driveC)},
                                             {QLatin1Char('d'), QString::fromLocal8Bit(driveD)}}));
    fs.copySeams().sliceBytes = qint64(64) << 10;
    fs.copySeams().tryClone = false;
    NamingProgress progress;
    fs.copySeams().afterSlice = [bigBytes, &progress](qint64 moved) {
        if (moved < bigBytes / 2)
            return;
        // The folders after the first are begun ahead of their turn, so a thread may come to the big
        // file before any file has its name: the kill waits a while for one, to land amid the run.
        for (int waited = 0; progress.named.load() == 0 && waited < 2000; ++waited)
            ::usleep(1000);
        std::fputs("halfway\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    host::SteppingClock clock;
    engine::CopyEngine engine(fs, clock);
    engine.setCopyThreads(copyThreads);
    engine.run(folderTree(engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                          engine::PasteRule::ReplaceAll),
               progress);
    return 1; // never halfway: the parent sees it end
}

QString pasteAndKillHalfway(const QString& driveC, const QString& driveD) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(killedPasteSwitch), driveC, driveD});
    QByteArray said;
    // The output may arrive in pieces, so it is gathered before it is searched. The 20 seconds
    // count for each wait, not for the whole loop.
    while (!said.contains("halfway") && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    if (!said.contains("halfway"))
        return QStringLiteral("the child never came halfway: ") + QString::fromLocal8Bit(said);
    child.kill(); // SIGKILL
    // An ordinary exit counts as a failure: the paste must have been cut off, which QProcess
    // reports as CrashExit.
    if (!child.waitForFinished(5000) || child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the child did not end killed");
    return {};
}

} // namespace testing
