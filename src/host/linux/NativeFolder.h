#pragma once

#include "host/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace host {

// One reading of a native folder's entries. The names are held in one buffer, each ended by a zero
// byte, with an offset and a type each: a folder of 200,000 files costs its names and five bytes more
// apiece, not an object each.
class NativeFolder {
public:
    struct Entry {
        QByteArrayView name; // valid while the reading lives; ends in a zero byte
        unsigned char type;  // d_type
    };
    struct File {
        QByteArrayView name; // valid while the reading lives; ends in a zero byte
        mode_t mode;         // of the file a link leads to, for a link
    };

    // betweenParts runs between the batches of a long reading.
    explicit NativeFolder(const QByteArray& path, const std::function<void()>& betweenParts = {});
    ~NativeFolder();
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    qsizetype count() const { return static_cast<qsizetype>(offsets_.size()); }
    Entry entry(qsizetype index) const;

    // Folders, and links to folders that do not lead back to a folder the path passes through, in
    // list order.
    std::vector<QByteArray> subfolders() const;
    // Regular files, and links to regular files, in list order. With ReadOnlyDetail::NotNeeded a plain
    // file's mode is given as owner-writable, which spares a look at each file.
    std::vector<File> files(ReadOnlyDetail detail, const std::function<void()>& betweenParts = {}) const;

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    QByteArray names_;
    std::vector<uint32_t> offsets_;
    std::vector<unsigned char> types_;
};

} // namespace host
