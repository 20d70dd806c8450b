#pragma once

#include <QString>
#include <QStringList>

namespace testing {

// A file system of another kind than the machine's, made in an image file and mounted on a folder for
// one test: the drives people copy to, and one whose times move in whole seconds.
enum class ImageKind {
    Ext2WholeSeconds, // ext2 with 128-byte inodes, loop-mounted by the kernel
    FatThroughFuse,   // FAT32 through fusefat
    Fat16ThroughFuse, // FAT16 through fusefat, as many small sticks are
    ExfatThroughFuse, // exFAT through exfat-fuse, on a loop device
    // NTFS through ntfs-3g on a loop device, as a stick is mounted: the type is "fuseblk", the source
    // the device. ntfs-3g gives no subtype, and takes any name Linux takes unless told windows_names.
    NtfsThroughFuse,
    // NTFS through ntfs-3g on the image file itself: the type is "fuse", the source the image's path.
    NtfsImageThroughFuse,
};

class ImageDrive {
public:
    // extraOptions go to the driver's -o as they are ("windows_names" for ntfs-3g).
    ImageDrive(ImageKind kind, const QString& mountPoint, const QStringList& extraOptions = {});
    ~ImageDrive();
    ImageDrive(const ImageDrive&) = delete;
    ImageDrive& operator=(const ImageDrive&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted here (no root, no FUSE, a tool missing).
    const QString& whyNot() const { return why_; }
    // The image file, and the loop device it is mounted through (empty where the driver reads the file).
    const QString& image() const { return image_; }
    const QString& loopDevice() const { return loopDevice_; }

private:
    bool make(ImageKind kind);
    bool mount(ImageKind kind, const QStringList& extraOptions);

    QString mountPoint_;
    QString image_;
    QString loopDevice_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testing
