#include "host/linux/DriveTable.h"
#include "host/linux/Fd.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>

namespace host {

namespace {

constexpr char kMountInfo[] = "/proc/self/mountinfo";

class MountInfoSource : public DriveSource {
public:
    QList<QByteArray> roots() override {
        QFile mountInfo(QString::fromLatin1(kMountInfo));
        return driveRootsFromMountInfo(mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll()
                                                                           : QByteArray());
    }

    void watch(std::function<void()> changed) override {
        notifier_.reset();
        file_.reset();
        changed_ = std::move(changed);
        if (!changed_)
            return;
        // The kernel notes a change of the mount table in every open mountinfo file and reports it once
        // to the next poll (POLLPRI with POLLERR): nothing needs reading to wait for the next one. A
        // machine without it keeps the drives it had.
        file_.reset(::open(kMountInfo, O_RDONLY | O_CLOEXEC));
        if (file_.get() < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(file_.get(), QSocketNotifier::Exception);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
            if (changed_)
                changed_();
        });
    }

private:
    std::function<void()> changed_;
    Fd file_;
    std::unique_ptr<QSocketNotifier> notifier_; // after the file, so that it goes first
};

} // namespace

std::unique_ptr<DriveSource> mountedDriveSource() {
    return std::make_unique<MountInfoSource>();
}

} // namespace host
