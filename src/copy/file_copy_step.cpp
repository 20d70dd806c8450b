#include "main/frmDravelin.h"

#include <QLabel>

namespace {

// Whole kilobytes of a byte count; an exact half rounds away from zero. 64-bit throughout, so a
// drive of 2 TiB or more shows its true figures.
qint64 roundedKilobytes(qint64 bytes) {
    return bytes >= 0 ? (bytes + 512) / 1024 : -((-bytes + 512) / 1024);
}

QString kilobytesText(qint64 kilobytes) {
    return QString::number(kilobytes) + QStringLiteral(" Kb");
}

} // namespace

// Copies one file onto the target, replacing it, counts it and shows it in the panel; the copy runs
// beside the window, which answers meanwhile. What fails goes on to the caller, the count kept when
// only the figures failed.
void frmDravelin::CopyFileSub(const QString& SourceFile, const QString& TargetFile,
                              const QString& SourceFolder, const QString& TargetFolder) {
    const std::unique_ptr<engine::CopyJob> job = newJob();
    job->startFileStep({SourceFile, TargetFile, SourceFolder, TargetFolder, FilesCopied});
    const engine::PanelSnapshot shown = waitForJob(*job);
    if (shown.filesCopied)
        FilesCopied = *shown.filesCopied;
    job->result();
}

// Shows the folder pair and the target drive's size, use and free space in whole kilobytes.
void frmDravelin::ShowCopyInfoSub(const QString& SourceFolder, const QString& TargetFolder) {
    lblBronMap->setText(SourceFolder);
    lblDoelMap->setText(TargetFolder);
    DrivePath = TargetFolder;
    showDriveFigures(fileSystem_.driveSpace(DrivePath));
    toolkit_.pumpEvents();
}

void frmDravelin::showDriveFigures(const host::DriveSpace& space) {
    if (!space.measured) {
        // A drive that reports no size (fusefat): "?" as the panes show it, not a drive of 0 Kb.
        for (QLabel* figure : {lblBytesMax, lblBytesUsed, lblBytesFree})
            figure->setText(QStringLiteral("? Kb"));
        return;
    }
    const qint64 maximum = roundedKilobytes(space.totalBytes);
    const qint64 free = roundedKilobytes(space.availableBytes);
    lblBytesMax->setText(kilobytesText(maximum));
    lblBytesUsed->setText(kilobytesText(maximum - free));
    lblBytesFree->setText(kilobytesText(free));
}
