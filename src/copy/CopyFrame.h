#pragma once

// Pieces of the frame that every copy routine shares.

#include "host/FileSystem.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"
#include "main/modDravelin.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <new>
#include <utility>

namespace copying {

// Runs work; a host error or a lack of memory that ends it leaves its number in errorCode (and the
// path it concerns in errorPath) instead of reaching the caller. The copy routines report failure only
// this way: the paste run shows the number with its text. Anything else is a fault of the program, not
// of a file, and goes on to the caller: as an error number it would send the user looking for a bad
// drive.
template <typename Work> void captureErrorNumber(qint32& errorCode, QString& errorPath, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const host::HostError& error) {
        errorCode = error.number();
        errorPath = error.path();
    } catch (const std::bad_alloc&) {
        errorCode = host::errorNumberForErrno(ENOMEM);
        errorPath.clear();
    }
}

// The folder made to end in one backslash, through the module's path helper.
inline QString withBackslash(frmDravelin& form, const QString& folder) {
    form.PathWithBackslash = folder;
    modDravelin::MakePathWithBackslashSub();
    return form.PathWithBackslash;
}

// Readies the target folder T for the copies of names from the source folder S, and gives what the
// target keeps. What it cannot keep or hold ends the copy before any file of the folder is written:
// a target without times, a name it cannot hold, two names it would take for one.
host::TargetFolderTraits prepareTargetFolder(host::FileSystem& fileSystem, const QString& S, const QString& T,
                                             const QStringList& names);

// On a target that folds names, two of the paths that would become one end the copy, with both named.
void refuseFoldedTwins(const QStringList& paths);

} // namespace copying
