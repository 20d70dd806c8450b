#pragma once

#include "host/FileSystem.h"

#include <QByteArray>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace host {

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

    // betweenParts runs between the batches of a long reading.
    explicit NativeFolder(const QByteArray& path, const std::function<void()>& betweenParts = {});
    ~NativeFolder();
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Folders, and links to folders that do not lead back to a folder the path passes through, in
    // list order.
    std::vector<QByteArray> subfolders() const;
    // Regular files, and links to regular files. With ReadOnlyDetail::NotNeeded a plain file's mode is
    // given as owner-writable, which spares a look at each file.
    std::vector<File> files(ReadOnlyDetail detail, const std::function<void()>& betweenParts = {}) const;

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    std::vector<Entry> entries_;
};

} // namespace host
