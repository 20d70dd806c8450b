#pragma once

#include <QString>

namespace testing {

// A file system of another kind than the machine's, made in an image file and mounted on a folder for
// one test: the drives people copy to, and one whose times move in whole seconds.
enum class ImageKind {
    Ext2WholeSeconds, // ext2 with 128-byte inodes, loop-mounted by the kernel
    FatThroughFuse,   // FAT32 through fusefat
    ExfatThroughFuse, // exFAT through exfat-fuse
};

class ImageDrive {
public:
    ImageDrive(ImageKind kind, const QString& mountPoint);
    ~ImageDrive();
    ImageDrive(const ImageDrive&) = delete;
    ImageDrive& operator=(const ImageDrive&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted here (no root, no FUSE, a tool missing).
    const QString& whyNot() const { return why_; }

private:
    bool make(ImageKind kind);
    bool mount(ImageKind kind);

    QString mountPoint_;
    QString image_;
    QString loopDevice_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testing
