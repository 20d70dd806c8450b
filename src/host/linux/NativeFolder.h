#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace host {

inline bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One reading of a native folder's entries.
class NativeFolder {
public:
    struct Entry {
        QByteArray name;
        unsigned char type; // d_type
    };
    struct File {
        QByteArray name;
        mode_t mode; // of the file a link leads to, for a link
    };
    struct Subfolders {
        std::vector<QByteArray> names; // in list order
        bool hadLinks = false;
    };

    explicit NativeFolder(const QByteArray& path);
    ~NativeFolder();
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Folders, and links to folders that do not lead back to a folder the path passes through.
    Subfolders subfolders() const;
    // Regular files, and links to regular files. Without modes, a plain file's mode is left as
    // owner-writable, which spares a look at each file.
    std::vector<File> files(bool withModes) const;

    // The folder's entries did not change while they were read.
    bool unchangedWhileRead() const;
    // The folder last changed before this reading began (a later change gets a later time).
    bool changedBeforeReading() const;

private:
    bool leadsBack(const struct stat& target) const;

    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    std::vector<Entry> entries_;
    struct timespec readStart_ {};
    struct stat before_ {};
    struct stat after_ {};
};

} // namespace host
