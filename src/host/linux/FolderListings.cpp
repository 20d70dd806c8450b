/*
 * Reads one native folder into subfolder names or file entries, turning raw name bytes into text.
 * The deferred listing keeps only its arguments and, when read, takes the same route as a direct
 * call for files. A folder that cannot be read raises a HostError carrying the drive-letter text,
 * not the native path.
 */
#include "host/linux/FolderListings.h"

#include "host/HostError.h"
#include "host/linux/DrivePaths.h"
#include "host/linux/InParts.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NativeFolder.h"

#include <utility>
#include <vector>

#include <sys/stat.h>

namespace host {

namespace {

// Holds the native path only: the drive table is read when the listing is asked for, never after.
class NativeFolderListing : public FolderListing {
public:
    NativeFolderListing(QByteArray native, QString folder, bool readsBesideOthers)
        : native_(std::move(native))
        , folder_(std::move(folder))
        , readsBesideOthers_(readsBesideOthers) {}
    QList<FileEntry> read(const std::function<void()>& betweenParts) override {
        return filesAt(native_, folder_, ReadOnlyDetail::NotNeeded, betweenParts);
    }
    bool readsBesideOthers() const override { return readsBesideOthers_; }

private:
    // Const after construction, so a read on another thread needs no lock.
    const QByteArray native_;
    const QString folder_;
    const bool readsBesideOthers_;
};

} // namespace

QStringList subfolderNamesAt(const QByteArray& native, const QString& folder) {
    NativeFolder listing(native);
    // Without this check a folder that failed to open would pass for an empty one.
    if (!listing.ok())
        throw HostError(folderErrorFor(listing.error()), folder);
    QStringList names;
    for (const QByteArray& name : listing.subfolders())
        names.append(names::toText(name));
    return names;
}

QList<FileEntry> filesAt(const QByteArray& native, const QString& folder, ReadOnlyDetail detail,
                         const std::function<void()>& betweenParts) {
    NativeFolder listing(native, betweenParts);
    if (!listing.ok())
        throw HostError(folderErrorFor(listing.error()), folder);
    const std::vector<NativeFolder::File> found = listing.files(detail, betweenParts);
    QList<FileEntry> files;
    files.reserve(static_cast<qsizetype>(found.size()));
    // With the default of 4096 steps, 10000 files pause this loop twice, after 4096 and 8192.
    InParts pacing(betweenParts);
    for (const NativeFolder::File& file : found) {
        // fromRawData borrows the bytes held in found, which must outlive the conversion.
        const QString name = names::toText(QByteArray::fromRawData(file.name.data(), file.name.size()));
        // Mode 0444 gives true for the third value, 0644 false: only the owner's write bit counts.
        files.append({name, name.startsWith(QLatin1Char('.')), !(file.mode & S_IWUSR), false});
        pacing.step();
    }
    return files;
}

std::unique_ptr<FolderListing> nativeFolderListing(QByteArray native, QString folder,
                                                   bool readsBesideOthers) {
    return std::make_unique<NativeFolderListing>(std::move(native), std::move(folder), readsBesideOthers);
}

} // namespace host
