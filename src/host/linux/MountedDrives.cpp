#include "host/linux/DriveTable.h"
#include "host/linux/Fd.h"
#include "host/linux/ShareMounts.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>

namespace host {

namespace {

constexpr char kMountInfo[] = "/proc/self/mountinfo";
// How often the listing of a gvfs mount is looked at: a share mounted there shows within this time.
constexpr std::chrono::milliseconds kShareListingInterval{2000};

QByteArray readProcMountInfo() {
    QFile mountInfo(QString::fromLatin1(kMountInfo));
    return mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll() : QByteArray();
}

class MountInfoSource : public DriveSource {
public:
    MountInfoSource(std::function<QByteArray()> readMountInfo, std::chrono::milliseconds listingInterval)
        : readMountInfo_(std::move(readMountInfo))
        , listingInterval_(listingInterval) {}

    QList<QByteArray> roots() override { return driveRootsFromMountInfo(readMountInfo_()); }

    void watch(std::function<void()> changed) override {
        notifier_.reset();
        file_.reset();
        shares_.reset();
        changed_ = std::move(changed);
        if (!changed_)
            return;
        // The kernel notes a change of the mount table in every open mountinfo file and reports it once
        // to the next poll (POLLPRI with POLLERR): nothing needs reading to wait for the next one. A
        // machine without it keeps the drives it had.
        file_.reset(::open(kMountInfo, O_RDONLY | O_CLOEXEC));
        if (file_.get() >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(file_.get(), QSocketNotifier::Exception);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
                followGvfsMount(); // a gvfs mount may have come or gone
                tell();
            });
        }
        // The shares of gvfs come and go without a word of the mount table.
        shares_ = std::make_unique<GvfsShareWatch>(listingInterval_, [this] { tell(); });
        followGvfsMount();
    }

private:
    // The shares as they are now are what the listing is measured against: roots() reads them after
    // the word that follows, and a later change shows at the next look.
    void followGvfsMount() { shares_->follow(sessionGvfsMount(mountsFromMountInfo(readMountInfo_()))); }

    void tell() {
        if (changed_)
            changed_();
    }

    std::function<QByteArray()> readMountInfo_;
    std::chrono::milliseconds listingInterval_;
    std::function<void()> changed_;
    Fd file_;
    std::unique_ptr<QSocketNotifier> notifier_; // after the file, so that it goes first
    std::unique_ptr<GvfsShareWatch> shares_;
};

} // namespace

std::unique_ptr<DriveSource> driveSourceReading(std::function<QByteArray()> readMountInfo,
                                                std::chrono::milliseconds listingInterval) {
    return std::make_unique<MountInfoSource>(std::move(readMountInfo), listingInterval);
}

std::unique_ptr<DriveSource> mountedDriveSource() {
    return driveSourceReading(readProcMountInfo, kShareListingInterval);
}

} // namespace host
