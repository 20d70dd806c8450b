/*
 * Reports from the copy are only stored and marked as kept; a newer value overwrites one not yet
 * written. betweenFiles() and insideFile() write them to the panel once the pump interval has
 * passed, then let the window handle its events. The drive figures run on a second clock and are
 * refreshed for the first folder pair and afterwards only between files.
 */
#include "copy/PanelProgress.h"

#include "controls/ListBox.h"
#include "host/Toolkit.h"
#include "main/frmDravelin.h"

#include <QLabel>
#include <QProgressBar>

namespace {

void showBar(QProgressBar& bar, int done, int total) {
    // Multiplied in 64 bits before dividing: with a maximum of 100, 1 of 3 gives 33. A total of
    // zero empties the bar.
    if (total > 0)
        bar.setValue(static_cast<int>(qint64(bar.maximum()) * done / total));
    else
        bar.setValue(0);
}

} // namespace

PanelProgress::PanelProgress(frmDravelin& form, host::Toolkit& toolkit, PanelPace pace)
    : form_(form)
    , toolkit_(toolkit)
    , pace_(pace) {
    sincePump_.start();
}

bool PanelProgress::due(QElapsedTimer& since, int intervalMs) const {
    // A clock that was never started counts as due.
    return !since.isValid() || since.elapsed() >= intervalMs;
}

// The folder pair and the figures, and the events with them, as the panel's refresh shows them.
void PanelProgress::showFoldersWithFigures() {
    foldersKept_ = false;
    // Both clocks restart before the refresh, so the time it takes counts towards the next
    // interval.
    sinceFigures_.start();
    sincePump_.start();
    form_.ShowCopyInfoSub(source_, target_);
}

void PanelProgress::showFolders(const QString& source, const QString& target) {
    source_ = source;
    target_ = target;
    foldersKept_ = true;
    // The first time at once: a drive that cannot be measured ends the copy before its first file.
    if (!sinceFigures_.isValid())
        showFoldersWithFigures();
}

void PanelProgress::showFilesCopied(qint32 count) {
    count_ = count;
    countKept_ = true;
}

void PanelProgress::showFileProgress(int done, int total) {
    files_ = {done, total, true};
}

void PanelProgress::showFolderProgress(int done, int total) {
    folders_ = {done, total, true};
}

void PanelProgress::showKept() {
    if (countKept_) {
        form_.lblFilesCopied->setText(QString::number(count_));
        countKept_ = false;
    }
    if (files_.kept) {
        showBar(*form_.pgbPlakFiles, files_.done, files_.total);
        files_.kept = false;
    }
    if (folders_.kept) {
        showBar(*form_.pgbPlakDirs, folders_.done, folders_.total);
        folders_.kept = false;
    }
    if (foldersKept_) {
        form_.lblBronMap->setText(source_);
        form_.lblDoelMap->setText(target_);
        foldersKept_ = false;
    }
}

void PanelProgress::betweenFiles() {
    if (!due(sincePump_, pace_.pumpIntervalMs))
        return;
    // Decided before showKept(), which clears foldersKept_; without a newly kept folder pair the
    // drive is not measured again.
    const bool withFigures = foldersKept_ && due(sinceFigures_, pace_.figuresIntervalMs);
    showKept();
    if (withFigures) {
        showFoldersWithFigures(); // handles the events itself
        return;
    }
    sincePump_.start();
    toolkit_.pumpEvents();
}

void PanelProgress::insideFile() {
    if (!due(sincePump_, pace_.pumpIntervalMs))
        return;
    sincePump_.start();
    showKept();
    toolkit_.pumpEventsExceptInput();
}

bool PanelProgress::stopRequested() {
    return form_.privateState().StopPressed;
}

bool PanelProgress::folderExcluded(int index) {
    // Read from the list at each call, so a mark made during the copy still counts.
    return form_.lstFindAllMaps->isSelected(index);
}
