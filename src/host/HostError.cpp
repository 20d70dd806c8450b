/*
 * Turns errno values into the program's own error numbers, and those numbers into Dutch messages.
 * errorNumberForErrno picks a table number, or adds the errno to GenericBase where no case fits;
 * errorText takes that offset off again and leaves the rest to genericText. The exception joins
 * number, text and path once, in its constructor, so what() only hands out a finished string.
 */
#include "host/HostError.h"

#include <cerrno>
#include <cstring>
#include <string.h>

namespace host {

// what_ is built from the members because the parameters have been moved from by then. Members are
// initialised in declaration order, so what_ must stay declared after the other three. Number 53
// with path c:\a gives "53: Bestand niet gevonden (c:\a)".
HostError::HostError(int number, QString path, QString detail)
    : number_(number)
    , path_(std::move(path))
    , detail_(std::move(detail))
    , what_((QString::number(number_) + QStringLiteral(": ") + text() + QStringLiteral(" (") + path_ +
             QStringLiteral(")"))
                .toStdString()) {}

QString HostError::text() const {
    return errorText(number_, detail_);
}

namespace {

// Dutch texts of the system errors a copy may still meet outside the table; the rest are named by their
// symbol, which a helper can look up, rather than in the system's English.
QString genericText(int err) {
    switch (err) {
    case EEXIST:
        return QStringLiteral("Er staat al iets met deze naam");
    case EISDIR:
        return QStringLiteral("Er staat een map met deze naam");
    case ENOTEMPTY:
        return QStringLiteral("De map is niet leeg");
    case ELOOP:
        return QStringLiteral("Te veel koppelingen achter elkaar");
    case EMLINK:
        return QStringLiteral("De map kan niets meer bevatten");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Te veel bestanden tegelijk open");
    case ENOMEM:
        return QStringLiteral("Te weinig geheugen");
    case EINVAL:
        return QStringLiteral("Het station weigert deze opdracht");
    // On Linux ENOTSUP has the same value as EOPNOTSUPP, so a case of its own would not compile;
    // the same goes for EWOULDBLOCK beside EAGAIN.
    case EOPNOTSUPP:
    case ENOSYS:
        return QStringLiteral("Het station kan dit niet");
    case EXDEV:
        return QStringLiteral("Niet op hetzelfde station");
    case EINTR:
    case EAGAIN:
        return QStringLiteral("Onderbroken; probeer het opnieuw");
    default:
        break;
    }
    // This glibc call gives the bare symbol, such as EPIPE, and null for a number it does not
    // know, which is then shown as digits.
    const char* symbol = ::strerrorname_np(err);
    return QStringLiteral("Systeemfout ") +
           (symbol != nullptr ? QString::fromLatin1(symbol) : QString::number(err));
}

} // namespace

QString errorText(int number) {
    switch (number) {
    case errors::FileNotFound:
        return QStringLiteral("Bestand niet gevonden");
    case errors::PathNotFound:
        return QStringLiteral("Pad niet gevonden");
    case errors::PermissionDenied:
        return QStringLiteral("Toegang geweigerd");
    case errors::DiskFull:
        return QStringLiteral("Schijf vol");
    case errors::ReadOnlyFileSystem:
        return QStringLiteral("Het bestandssysteem is alleen-lezen");
    case errors::DriveNotReady:
        return QStringLiteral("Het station is niet gereed");
    case errors::NameTooLong:
        return QStringLiteral("De naam is te lang");
    case errors::FileInUse:
        return QStringLiteral("Het bestand is in gebruik");
    case errors::IoError:
        return QStringLiteral("Invoer-/uitvoerfout");
    case errors::NotARegularFile:
        return QStringLiteral("Het bronbestand is geen gewoon bestand meer");
    case errors::SourceChanged:
        return QStringLiteral("Het bronbestand veranderde tijdens het kopiëren");
    case errors::LinkInTarget:
        return QStringLiteral("In het doel staat een koppeling waar een map moet staan");
    case errors::TimeNotKept:
        return QStringLiteral("Het doelstation bewaart geen bestandstijden: plak alles en schrijf over");
    case errors::NameNotAllowed:
        return QStringLiteral("Deze naam kan niet op het doelstation");
    case errors::NamesFoldTogether:
        return QStringLiteral("Hoofdletters tellen niet op het doelstation");
    case errors::WriteBackFailed:
        return QStringLiteral("Wegschrijven naar de schijf mislukt");
    case errors::FileTooLarge:
        return QStringLiteral("Het bestand is te groot voor het doelstation");
    case errors::CannotReplaceThere:
        return QStringLiteral("Het station kan een bestaand bestand niet vervangen");
    default:
        break;
    }
    // 1017 becomes errno 17, EEXIST. GenericBase itself would mean errno 0, no error, so it falls
    // through to the unknown text, as do zero and negative numbers.
    if (number > errors::GenericBase)
        return genericText(number - errors::GenericBase);
    return QStringLiteral("Onbekende fout");
}

// Number 85 with the detail "een lege naam" reads "Deze naam kan niet op het doelstation: een lege
// naam".
QString errorText(int number, const QString& detail) {
    return detail.isEmpty() ? errorText(number) : errorText(number) + QStringLiteral(": ") + detail;
}

int errorNumberForErrno(int err) {
    switch (err) {
    case ENOENT:
        return errors::FileNotFound;
    // A part of the path that had to be a folder is something else, so the path is named, not the
    // file.
    case ENOTDIR:
        return errors::PathNotFound;
    case EACCES:
    case EPERM:
        return errors::PermissionDenied;
    case ENOSPC:
    // A used-up quota stops the user's writing just as a full disk does.
    case EDQUOT:
        return errors::DiskFull;
    case EROFS:
        return errors::ReadOnlyFileSystem;
    // A pulled stick, a dropped share, a driver that went away.
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ESHUTDOWN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ETIMEDOUT:
    case ESTALE:
        return errors::DriveNotReady;
    case ENAMETOOLONG:
        return errors::NameTooLong;
    case ETXTBSY:
    case EBUSY:
        return errors::FileInUse;
    case EIO:
        return errors::IoError;
    case EFBIG:
        return errors::FileTooLarge;
    default:
        // EXDEV, 18 on Linux, becomes 1018. The sum preserves the errno, while the cases above
        // lose it: EACCES and EPERM both end as 70.
        return errors::GenericBase + err;
    }
}

} // namespace host
