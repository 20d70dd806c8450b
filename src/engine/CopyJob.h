#pragma once

#include "engine/CopyEngine.h"
#include "engine/CopyRequest.h"
#include "host/FileSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

// How far one bar of the panel has come.
struct BarState {
    int done = 0;
    int total = 0;
    bool operator==(const BarState&) const = default;
};

// What the paste panel shows of a job, as the job last reported it. A part stays empty until the job
// first reports it: the panel writes only what it was told.
struct PanelSnapshot {
    QString sourceFolder; // the folder pair being copied
    QString targetFolder;
    bool foldersShown = false;
    std::optional<host::DriveSpace> figures; // the target drive's figures, read last
    std::optional<qint32> filesCopied;
    std::optional<BarState> files;
    std::optional<BarState> folders;
};

// One file copied replacing, as the window's file copy step asks for it.
struct FileStep {
    QString sourceFile;
    QString targetFile;
    QString sourceFolder;
    QString targetFolder;
    qint32 filesCopiedBefore = 0;
};

// A scan or a paste on a thread of its own, so the window answers on every drive however long one call
// takes. The window only shows and asks: it takes snapshots of what the panel shows, and sets Stop, the
// folder marks and Exit, which the job reads between files. Everything but the constructor, the
// destructor and the wake function is called from the window's thread.
class CopyJob {
public:
    // wakeWindow is called from the job's thread when the window asked to be woken by a change (see
    // takeSnapshot) and when the job has finished; onJobThread, where given, first thing on the job's
    // thread.
    CopyJob(CopyEngine& engine, host::FileSystem& fileSystem, std::function<void()> wakeWindow,
            std::function<void()> onJobThread = {});
    // Waits for the job's thread.
    ~CopyJob();
    CopyJob(const CopyJob&) = delete;
    CopyJob& operator=(const CopyJob&) = delete;

    // One of these, once.
    void startScan(const QString& source);
    // marks: the folders of a tree copy marked in the exclusion list when the copy starts, by index.
    void startCopy(const CopyRequest& request, const QList<bool>& marks);
    void startFileStep(const FileStep& step);
    // What the targets of a paste cannot hold, looked for before it starts; in result(): the problems,
    // and the error that kept the look from its end.
    void startLook(const CopyRequest& request);

    // No file after the one during which this is called.
    void requestStop();
    // Read when the walk reaches the folder, so a mark made meanwhile counts for the folders to come.
    void setFolderExcluded(int index, bool excluded);
    // Stops the job and waits until no file is in flight: the one being copied has its name and the
    // copies made ahead are let go, or the job has ended. It waits as long as the bytes of the file in
    // flight keep moving, however long the file; it gives up once quietLimit passed in which nothing of
    // it moved. Gives whether the file came to its name; if not, the file in flight never gets it.
    bool requestExit(std::chrono::milliseconds quietLimit);

    // Copies what the panel shows into snapshot when it changed since the last call and gives true;
    // otherwise gives false and has the next change wake the window.
    bool takeSnapshot(PanelSnapshot& snapshot);
    bool finished() const;
    // After finished: how the scan, paste or file step ended. A fault of the job's thread, and the
    // error of a scan or a file step, is raised here, on the caller's thread.
    CopyResult result();
    QStringList scannedFolders();

private:
    class Progress;

    void start(std::function<void(Progress&)> work);
    void publish(const std::function<void(PanelSnapshot&)>& change);
    void readFiguresIfDue(const QString& targetFolder, bool force);
    void markAtRest();
    void finish();

    CopyEngine& engine_;
    host::FileSystem& fileSystem_;
    const std::function<void()> wakeWindow_;
    const std::function<void()> onJobThread_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> exit_{false};
    // When the bytes of the file in flight last moved, as a count of the steady clock.
    std::atomic<std::chrono::steady_clock::rep> lastMoved_{0};
    std::unique_ptr<std::atomic<bool>[]> marks_;
    int markCount_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable atRestOrDone_;
    PanelSnapshot shown_;
    quint64 version_ = 0;
    quint64 versionTaken_ = 0;
    bool wakeOnChange_ = false;
    bool atRest_ = false;
    bool finished_ = false;

    // Written by the job's thread only, read by the window's after finished.
    CopyResult result_;
    QStringList scannedFolders_;
    std::exception_ptr fault_;
    std::optional<std::chrono::steady_clock::time_point> figuresRead_;
    QString figuresStaleFor_;

    std::thread thread_;
};

} // namespace engine
