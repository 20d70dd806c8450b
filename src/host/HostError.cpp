#include "host/HostError.h"

#include <cerrno>
#include <cstring>

namespace host {

HostError::HostError(int number, QString path)
    : number_(number)
    , path_(std::move(path))
    , what_((QString::number(number_) + QStringLiteral(": ") + text() + QStringLiteral(" (") + path_ +
             QStringLiteral(")"))
                .toStdString()) {}

QString HostError::text() const {
    return errorText(number_);
}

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
        return QStringLiteral("Het doelstation bewaart geen bestandstijden: elke kopie als nodig is zou "
                              "alles opnieuw kopiëren");
    case errors::NameNotAllowed:
        return QStringLiteral("Het doelstation kan deze naam niet bevatten: geen : * ? \" < > | en geen "
                              "punt of spatie aan het eind");
    case errors::NamesFoldTogether:
        return QStringLiteral("Het doelstation maakt geen verschil tussen hoofdletters en kleine letters: "
                              "deze twee namen zouden één bestand worden");
    case errors::WriteBackFailed:
        return QStringLiteral("Het wegschrijven naar de schijf is mislukt: de kopieën staan er mogelijk "
                              "niet goed op");
    default:
        break;
    }
    if (number > errors::GenericBase)
        return QString::fromLocal8Bit(std::strerror(number - errors::GenericBase));
    return QStringLiteral("Onbekende fout");
}

int errorNumberForErrno(int err) {
    switch (err) {
    case ENOENT:
        return errors::FileNotFound;
    case ENOTDIR:
        return errors::PathNotFound;
    case EACCES:
    case EPERM:
        return errors::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return errors::DiskFull;
    case EROFS:
        return errors::ReadOnlyFileSystem;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return errors::DriveNotReady;
    case ENAMETOOLONG:
        return errors::NameTooLong;
    case ETXTBSY:
    case EBUSY:
        return errors::FileInUse;
    case EIO:
        return errors::IoError;
    default:
        return errors::GenericBase + err;
    }
}

} // namespace host
