/*
 * Splits a drive-letter path into its drive and folder names by text alone, throwing HostError
 * where the text does not fit.
 */
#include "host/linux/DrivePaths.h"

#include "host/HostError.h"

#include <cerrno>

namespace host {

namespace {

constexpr QChar kBackslash = QLatin1Char('\\');

} // namespace

int folderErrorFor(int err) {
    return err == ENOENT || err == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(err);
}

const Drive* DrivePaths::driveOf(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    // Only the path's letter is lowered, so a drive listed with a capital would never match.
    const QChar letter = path.at(0).toLower();
    for (const Drive& drive : drives_)
        if (drive.letter == letter)
            return &drive;
    return nullptr;
}

PathParts DrivePaths::parse(const QString& path) const {
    PathParts parts;
    parts.drive = driveOf(path);
    if (parts.drive == nullptr)
        throw HostError(errors::DriveNotReady, path);
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        throw HostError(errors::PathNotFound, path);
    // Empty parts are dropped: "c:\home\\anna\" gives home and anna, "c:\" gives no names, and
    // "c:home" reads as "c:\home".
    parts.names = path.mid(2).split(kBackslash, Qt::SkipEmptyParts);
    for (const QString& name : parts.names)
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            throw HostError(errors::PathNotFound, path);
    return parts;
}

} // namespace host
