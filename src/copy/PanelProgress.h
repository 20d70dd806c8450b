#pragma once

#include "engine/CopyProgress.h"
#include "main/PanelPace.h"

#include <QElapsedTimer>
#include <QString>

class frmDravelin;

namespace host {
class Toolkit;
}

// Shows a paste in the panel by time, not by file: what the engine reports is kept, and written to the
// panel when the window's events are handled, at the pace the window sets.
class PanelProgress : public engine::CopyProgress {
public:
    PanelProgress(frmDravelin& form, host::Toolkit& toolkit, PanelPace pace);
    // Whichever way the copy ended, the panel shows what was kept.
    ~PanelProgress() override { showKept(); }
    PanelProgress(const PanelProgress&) = delete;
    PanelProgress& operator=(const PanelProgress&) = delete;

    void showFolders(const QString& source, const QString& target) override;
    void showFilesCopied(qint32 count) override;
    void showFileProgress(int done, int total) override;
    void showFolderProgress(int done, int total) override;
    void betweenFiles() override;
    void insideFile() override;
    bool stopRequested() override;
    bool folderExcluded(int index) override;

private:
    // Writes what is still kept to the panel.
    void showKept();

    struct Bar {
        int done = 0;
        int total = 0;
        bool kept = false;
    };
    bool due(QElapsedTimer& since, int intervalMs) const;
    void showFoldersWithFigures();

    frmDravelin& form_;
    host::Toolkit& toolkit_;
    PanelPace pace_;
    QElapsedTimer sincePump_;
    QElapsedTimer sinceFigures_;
    QString source_;
    QString target_;
    bool foldersKept_ = false;
    qint32 count_ = 0;
    bool countKept_ = false;
    Bar files_;
    Bar folders_;
};
