#include "copy/CopyFrame.h"
#include "main/frmDravelin.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// Only where needed: the target lacks a file of that name, hidden or not, or its time falls in another
// tick than the source's. Newer and older targets are both replaced; sizes do not count.
bool copyIsNeeded(host::FileSystem& fileSystem, const QString& sourceFile, const QString& targetFile,
                  int timeTick) {
    // One look at the target gives both whether it is there and its time.
    const std::optional<qint64> targetTime = fileSystem.existingFileTime(targetFile);
    return !targetTime || !host::sameTick(fileSystem.fileTime(sourceFile), *targetTime, timeTick);
}

void showProgress(QProgressBar& bar, int done, int total) {
    bar.setValue(static_cast<int>(qint64(bar.maximum()) * done / total));
}

} // namespace

void frmDravelin::CopyMapSub() {
    copyFolderFiles(PasteRule::ReplaceAll);
}

void frmDravelin::CopyMapIndienNodigSub() {
    copyFolderFiles(PasteRule::OnlyWhereNeeded);
}

void frmDravelin::CopySelectedFilesSub() {
    copyCheckedFiles(PasteRule::ReplaceAll);
}

void frmDravelin::CopySelectedFilesIndienNodigSub() {
    copyCheckedFiles(PasteRule::OnlyWhereNeeded);
}

// Every file of the source folder, hidden and system files included, never its subfolders.
void frmDravelin::copyFolderFiles(PasteRule rule) {
    copying::captureErrorNumber(ErrorCode, ErrorPath, [&] {
        const QString S = copying::withBackslash(*this, BronDirectorie);
        const QString T = copying::withBackslash(*this, DoelDirectorie);
        filFindAllMaps.setPath(BronDirectorie);
        filFindAllMaps.refresh();
        if (rule == PasteRule::ReplaceAll) {
            ShowCopyInfoSub(S, T);
            lblFilesCopied->setText(QString::number(FilesCopied));
        } else {
            lblFilesCopied->setText(QString::number(FilesCopied));
            ShowCopyInfoSub(S, T);
        }
        const int n = filFindAllMaps.listCount();
        QStringList names;
        names.reserve(n);
        for (int k = 0; k < n; ++k)
            names.append(filFindAllMaps.list(k));
        const host::TargetFolderTraits target = copying::prepareTargetFolder(fileSystem_, S, T, names);
        for (int k = 1; k <= n; ++k) {
            const QString& N = names[k - 1];
            if (rule == PasteRule::ReplaceAll || copyIsNeeded(fileSystem_, S + N, T + N, target.timeTick))
                CopyFileSub(S + N, T + N, S, T);
            showProgress(*pgbPlakFiles, k, n);
            toolkit_.pumpEvents();
            // Tested only here, so a press of Stop lets the current file finish.
            if (StopPressed)
                break;
        }
    });
}

// The files checked in the upper list. Replacing, an unchecked row still moves the bar; only where
// needed, it does not.
void frmDravelin::copyCheckedFiles(PasteRule rule) {
    copying::captureErrorNumber(ErrorCode, ErrorPath, [&] {
        const QString S = copying::withBackslash(*this, BronDirectorie);
        const QString T = copying::withBackslash(*this, DoelDirectorie);
        ShowCopyInfoSub(S, T);
        lblFilesCopied->setText(QString::number(FilesCopied));
        const int n = lvwFilesUp->topLevelItemCount();
        QStringList checkedNames;
        for (int k = 0; k < n; ++k)
            if (lvwFilesUp->topLevelItem(k)->checkState(0) == Qt::Checked)
                checkedNames.append(lvwFilesUp->topLevelItem(k)->text(0));
        const host::TargetFolderTraits target = copying::prepareTargetFolder(fileSystem_, S, T, checkedNames);
        for (int k = 1; k <= n; ++k) {
            const QTreeWidgetItem* item = lvwFilesUp->topLevelItem(k - 1);
            const bool checked = item->checkState(0) == Qt::Checked;
            const QString N = item->text(0);
            if (rule == PasteRule::ReplaceAll) {
                if (checked) {
                    CopyFileSub(S + N, T + N, S, T);
                    toolkit_.pumpEvents();
                    if (StopPressed)
                        break;
                }
                showProgress(*pgbPlakFiles, k, n);
            } else if (checked) {
                if (copyIsNeeded(fileSystem_, S + N, T + N, target.timeTick))
                    CopyFileSub(S + N, T + N, S, T);
                showProgress(*pgbPlakFiles, k, n);
                toolkit_.pumpEvents();
                if (StopPressed)
                    break;
            }
        }
    });
}
