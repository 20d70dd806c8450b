/*
 * Makes a file system in an image file, mounts it on a folder with command-line tools, and later
 * unmounts it and deletes the image. The constructor does all the work in order: the checks for
 * root and FUSE, then make(), then mount(); the first step that fails leaves its reason in why_
 * and ends the attempt. The destructor undoes what was reached, going by mounted_ and loopDevice_,
 * so a set-up that stopped halfway is undone too.
 */
#include "support/ImageDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

namespace testing {

namespace {

// Runs a tool; false where it is missing or fails.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // A missing program never starts, so the wait gives false at once; a running one gets 60
    // seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    // Written only on success, so a failed losetup leaves loopDevice_ empty; trimmed because the
    // tool ends its line with a newline.
    if (output != nullptr)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

ImageDrive::ImageDrive(ImageKind kind, const QString& mountPoint, const QStringList& extraOptions)
    : mountPoint_(mountPoint)
    , image_(mountPoint + QStringLiteral(".img")) {
    if (::geteuid() != 0) {
        why_ = QStringLiteral("mounting an image needs root");
        return;
    }
    // The kernel mounts ext2 itself, so that kind alone does without FUSE.
    if (kind != ImageKind::Ext2WholeSeconds && !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        why_ = QStringLiteral("this machine has no FUSE");
        return;
    }
    if (make(kind) && mount(kind, extraOptions))
        mounted_ = true;
}

ImageDrive::~ImageDrive() {
    // The order matters: the mount uses the loop device, and the device uses the image. MNT_DETACH
    // takes the folder out of the tree even while a file on it is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    if (!loopDevice_.isEmpty())
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice_});
    QFile::remove(image_);
}

bool ImageDrive::make(ImageKind kind) {
    QFile file(image_);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 20)) {
        why_ = QStringLiteral("cannot make an image file");
        return false;
    }
    file.close();
    bool made = false;
    switch (kind) {
    case ImageKind::Ext2WholeSeconds:
        // Inodes of 128 bytes have no room for fractions of a second.
        made = run(QStringLiteral("mkfs.ext2"), {"-q", "-F", "-I", "128", image_});
        break;
    case ImageKind::FatThroughFuse:
        made = run(QStringLiteral("mkfs.vfat"), {"-F", "32", image_});
        break;
    case ImageKind::Fat16ThroughFuse:
        made = run(QStringLiteral("mkfs.vfat"), {"-F", "16", image_});
        break;
    case ImageKind::ExfatThroughFuse:
        made = run(QStringLiteral("mkfs.exfat"), {image_});
        break;
    case ImageKind::NtfsThroughFuse:
    case ImageKind::NtfsImageThroughFuse:
        // Quick (no zeroing), quiet, and forced: an image file is no partition.
        made = run(QStringLiteral("mkntfs"), {"-Q", "-q", "-F", image_});
        break;
    }
    if (!made)
        why_ = QStringLiteral("the tool that makes the file system is not available");
    return made;
}

bool ImageDrive::mount(ImageKind kind, const QStringList& extraOptions) {
    QDir().mkpath(mountPoint_);
    // The driver's -o: its own options for the kind, then the test's.
    const auto options = [&extraOptions](const QStringList& own) {
        const QStringList all = own + extraOptions;
        // With own "rw+" and extra "a,b" this gives "-o" and "rw+,a,b". With neither, "-o" must go
        // too, or the driver would take the image's path as its value.
        return all.isEmpty() ? QStringList() : QStringList{QStringLiteral("-o"), all.join(QLatin1Char(','))};
    };
    const auto onLoopDevice = [this] {
        // Fills loopDevice_ before the driver runs, so the destructor frees the device even when
        // the mount fails.
        return run(QStringLiteral("losetup"), {"-f", "--show", image_}, &loopDevice_);
    };
    bool done = false;
    switch (kind) {
    case ImageKind::Ext2WholeSeconds:
        // Here mount sets up the loop device itself, so loopDevice_ stays empty.
        done = run(QStringLiteral("mount"), options({"loop"}) << image_ << mountPoint_);
        break;
    case ImageKind::FatThroughFuse:
    case ImageKind::Fat16ThroughFuse:
        done = run(QStringLiteral("fusefat"), options({"rw+"}) << image_ << mountPoint_);
        break;
    case ImageKind::ExfatThroughFuse:
        // exfat-fuse wants a block device.
        done = onLoopDevice() &&
               run(QStringLiteral("mount.exfat-fuse"), options({}) << loopDevice_ << mountPoint_);
        break;
    case ImageKind::NtfsThroughFuse:
        done = onLoopDevice() && run(QStringLiteral("ntfs-3g"), options({}) << loopDevice_ << mountPoint_);
        break;
    case ImageKind::NtfsImageThroughFuse:
        done = run(QStringLiteral("ntfs-3g"), options({}) << image_ << mountPoint_);
        break;
    }
    if (!done)
        why_ = QStringLiteral("this machine does not allow the mount, or its driver is missing");
    return done;
}

} // namespace testing
