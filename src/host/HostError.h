#pragma once

#include <QString>

#include <exception>
#include <string>

namespace host {

// The one error every host service raises: a stable number, its Dutch text, the path it concerns, and
// where the number alone does not say it, what exactly is wrong there ("een dubbele punt (:)").
class HostError : public std::exception {
public:
    HostError(int number, QString path, QString detail = QString());

    int number() const { return number_; }
    QString text() const;
    const QString& path() const { return path_; }
    const QString& detail() const { return detail_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString path_;
    QString detail_;
    std::string what_;
};

// Error numbers of the table. Errors outside it carry GenericBase + errno.
namespace errors {
inline constexpr int FileNotFound = 53;
inline constexpr int PathNotFound = 76;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskFull = 61;
inline constexpr int ReadOnlyFileSystem = 78;
inline constexpr int DriveNotReady = 71;
inline constexpr int NameTooLong = 52;
inline constexpr int FileInUse = 55;
inline constexpr int IoError = 57;
// What a copy refuses to pass off as done.
inline constexpr int NotARegularFile = 81; // a listed file has become a FIFO, device or folder
inline constexpr int SourceChanged = 82;   // the source kept changing while it was copied
inline constexpr int LinkInTarget = 83;    // a link stands where a folder of the copy must be
// What a target drive cannot keep.
inline constexpr int TimeNotKept = 84;    // the target keeps no file times: "only where needed" cannot work
inline constexpr int NameNotAllowed = 85; // the target cannot hold this name
inline constexpr int NamesFoldTogether = 86; // the target takes two names of the copy for one
// The target's file system could not write the copies to the disk.
inline constexpr int WriteBackFailed = 87;
inline constexpr int FileTooLarge = 88;       // the file is larger than the target can hold
inline constexpr int CannotReplaceThere = 89; // the drive cannot put a file in the place of another
inline constexpr int GenericBase = 1000;
} // namespace errors

// The Dutch text of an error number; for a generic number a Dutch text of its errno, never the
// system's own (English) one.
QString errorText(int number);

// The text, with the detail after it where there is one: the reason line of a status.
QString errorText(int number, const QString& detail);

// The error that an errno stands for.
int errorNumberForErrno(int err);

} // namespace host
