/*
 * Looks up what is at a path and turns errno into the error numbers callers get. Files are looked
 * at relative to the folder and name that held_ gives; folders are looked at by a native path
 * built from paths_. existingFolderIgnoringCase corrects the names one after another and leaves
 * the final check, that a folder is there, to existingFolder.
 */
#include "host/linux/PathLooks.h"

#include "host/HostError.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NativeFolder.h"

#include <QByteArrayView>

#include <cerrno>
#include <fcntl.h>

namespace host {

namespace {

// The single entry of folder whose text equals name ignoring case; empty when none or several.
QString singleCaseTwin(const QByteArray& folder, const QString& name) {
    NativeFolder listing(folder);
    if (!listing.ok())
        return QString();
    QString match;
    int matches = 0;
    for (qsizetype i = 0; i < listing.count(); ++i) {
        const QByteArrayView entry = listing.entry(i).name;
        const QString text = names::toText(QByteArray::fromRawData(entry.data(), entry.size()));
        if (text.compare(name, Qt::CaseInsensitive) == 0) {
            match = text;
            ++matches;
        }
    }
    // Foto and foto both match FOTO, and neither is preferred, so two matches count as no match.
    return matches == 1 ? match : QString();
}

} // namespace

void PathLooks::statExact(const QString& path, struct stat& st) {
    const NativePlace at = held_.place(path);
    if (::fstatat(at.folder, at.name.constData(), &st, 0) == 0)
        return;
    // Kept at once, as the parse and the second stat below may overwrite errno.
    const int err = errno;
    // Relative to a held folder, ENOENT is put down to the name. With AT_FDCWD the parent has to
    // be looked at too, to tell a missing file from a missing folder.
    if (err == ENOENT && at.folder != AT_FDCWD)
        throw HostError(errors::FileNotFound, path);
    const PathParts parts = paths_.parse(path);
    if (err == ENOENT && !parts.names.isEmpty()) {
        struct stat folder {};
        const bool folderThere =
            ::stat(parts.native(parts.names.size() - 1).constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
        throw HostError(folderThere ? errors::FileNotFound : errors::PathNotFound, path);
    }
    throw HostError(err == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(err), path);
}

bool PathLooks::look(const QString& path, struct stat& st, int flags) {
    NativePlace at{AT_FDCWD, {}};
    try {
        at = held_.place(path);
    } catch (const HostError& error) {
        if (error.number() == errors::PathNotFound)
            return false;
        throw;
    }
    if (::fstatat(at.folder, at.name.constData(), &st, flags) != 0) {
        // These mean nothing can be reached under the name, a dangling link that is followed among
        // them. Others, such as EACCES, throw, so that false does not hide a failure.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG)
            return false;
        throw HostError(errorNumberForErrno(errno), path);
    }
    return true;
}

PathParts PathLooks::existingFolder(const QString& folder) const {
    PathParts parts = paths_.parse(folder);
    struct stat st {};
    if (::stat(parts.native().constData(), &st) != 0)
        throw HostError(folderErrorFor(errno), folder);
    if (!S_ISDIR(st.st_mode))
        throw HostError(errors::PathNotFound, folder);
    return parts;
}

PathParts PathLooks::existingFolderIgnoringCase(const QString& folder) const {
    PathParts parts = paths_.parse(folder);
    // Names are corrected in place, so native(i + 1) already holds the corrected names before this
    // one.
    for (qsizetype i = 0; i < parts.names.size(); ++i) {
        struct stat st {};
        if (::lstat(parts.native(i + 1).constData(), &st) == 0)
            continue;
        if (errno != ENOENT)
            throw HostError(folderErrorFor(errno), folder);
        const QString found = singleCaseTwin(parts.native(i), parts.names[i]);
        if (found.isEmpty())
            throw HostError(errors::PathNotFound, folder);
        parts.names[i] = found;
    }
    return existingFolder(parts.text());
}

} // namespace host
