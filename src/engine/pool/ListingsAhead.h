#pragma once

#include "engine/pool/CopyPool.h"
#include "engine/pool/TaskOutcome.h"
#include "engine/pool/TaskSlot.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace engine {

// The names of a folder's files, in the order of the listing.
QStringList namesOf(const QList<host::FileEntry>& entries);

// The file names of the folders a tree copy walks, read by the pool a few folders ahead of the walk:
// while one folder's files are copied, the next folders are listed. A folder is found when its
// listing is handed to the pool, on the walking thread; a listing not yet taken up by the pool when
// the walk comes to it is read on the walking thread, as is one on a drive whose driver takes only so
// many requests at once. Without a pool each folder is listed when the walk asks for it.
class ListingsAhead {
public:
    // folders: the source folders, in the order of the walk. betweenParts runs between the parts of a
    // long listing read on the walking thread.
    ListingsAhead(host::FileSystem& fileSystem, CopyPool* pool, QStringList folders,
                  std::function<void()> betweenParts);
    // Listings not begun are not read; those under way are waited for.
    ~ListingsAhead();
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    // The names of the files of folder index, in list order; raises what the listing raised. Asked
    // in rising order; a folder passed over (marked) is not asked for.
    QStringList fileNames(qsizetype index);

private:
    struct Slot;
    QStringList listedNames(qsizetype index);
    static void read(Slot& slot, const std::function<void()>& betweenParts);
    TaskOutcome<QStringList> takeWhenDone(Slot& slot);
    void fillAhead();

    host::FileSystem& fileSystem_;
    CopyPool* const pool_;
    const QStringList folders_;
    const std::function<void()> betweenParts_;
    const qsizetype window_;
    qsizetype begun_ = 0;
    std::deque<std::shared_ptr<Slot>> ahead_;
};

} // namespace engine
