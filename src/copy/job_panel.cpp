#include "host/Toolkit.h"
#include "main/frmDravelin.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

// While a job reports changes, the panel shows them at least this often.
constexpr int snapshotIntervalMs = 20;

void showBar(QProgressBar& bar, const engine::BarState& state) {
    if (state.total > 0)
        bar.setValue(static_cast<int>(qint64(bar.maximum()) * state.done / state.total));
    else
        bar.setValue(0);
}

} // namespace

std::unique_ptr<engine::CopyJob> frmDravelin::newJob() {
    return std::make_unique<engine::CopyJob>(
        copyEngine_, fileSystem_, [this] { toolkit_.wakeWindow(); }, [this] { toolkit_.giveWayToWindow(); });
}

// The window answers while the job runs: it sleeps until the job, the user or the next showing of the
// panel wakes it. What the job reports is shown by time, not by file, so the window's work does not
// grow with the files; and once more when the job has ended. Gives what was shown last.
engine::PanelSnapshot frmDravelin::waitForJob(engine::CopyJob& job) {
    runningJob_ = &job;
    QTimer showAgain;
    showAgain.setSingleShot(true);
    engine::PanelSnapshot snapshot;
    for (;;) {
        // Asked before the snapshot is taken: the last snapshot then holds all the job reported.
        const bool finished = job.finished();
        if (job.takeSnapshot(snapshot)) {
            showSnapshot(snapshot);
            if (!finished)
                showAgain.start(snapshotIntervalMs);
        }
        if (finished)
            break;
        toolkit_.waitForEvents();
    }
    runningJob_ = nullptr;
    return snapshot;
}

// Writes to the panel what the job has reported, and only that.
void frmDravelin::showSnapshot(const engine::PanelSnapshot& snapshot) {
    if (snapshot.filesCopied)
        lblFilesCopied->setText(QString::number(*snapshot.filesCopied));
    if (snapshot.files)
        showBar(*pgbPlakFiles, *snapshot.files);
    if (snapshot.folders)
        showBar(*pgbPlakDirs, *snapshot.folders);
    if (snapshot.foldersShown) {
        lblBronMap->setText(snapshot.sourceFolder);
        lblDoelMap->setText(snapshot.targetFolder);
    }
    if (snapshot.figures) {
        DrivePath = snapshot.targetFolder;
        showDriveFigures(*snapshot.figures);
    }
    showProgressOnDesktop(snapshot);
}

QStringList frmDravelin::scanTreeBesideTheWindow(const QString& source) {
    const std::unique_ptr<engine::CopyJob> job = newJob();
    job->startScan(source);
    waitForJob(*job);
    return job->scannedFolders();
}
