#include "host/linux/LinuxFileSystem.h"

#include "host/HostError.h"

namespace host {

struct LinuxFileSystem::Impl {
    DriveTable drives;
};

DriveTable mountedDrives() {
    return drivesAt({{QLatin1Char('c'), QStringLiteral("/")}});
}

DriveTable drivesAt(const QList<QPair<QChar, QString>>& lettersAndFolders) {
    DriveTable table;
    for (const auto& [letter, folder] : lettersAndFolders)
        table.append({letter.toLower(), folder.toUtf8(),
                      QString(letter.toLower()) + QStringLiteral(": [") + folder + QStringLiteral("]")});
    return table;
}

LinuxFileSystem::LinuxFileSystem(DriveTable drives)
    : impl_(std::make_unique<Impl>()) {
    impl_->drives = std::move(drives);
}
LinuxFileSystem::~LinuxFileSystem() = default;

QStringList LinuxFileSystem::driveEntries() const {
    QStringList entries;
    for (const Drive& drive : impl_->drives)
        entries.append(drive.entryText);
    return entries;
}
QString LinuxFileSystem::folderText(const QString& folder) {
    throw HostError(errors::PathNotFound, folder);
}
QStringList LinuxFileSystem::subfolderNames(const QString& folder) {
    throw HostError(errors::PathNotFound, folder);
}
QList<FileEntry> LinuxFileSystem::fileEntries(const QString& folder) {
    throw HostError(errors::PathNotFound, folder);
}
qint64 LinuxFileSystem::fileLength(const QString& file) {
    throw HostError(errors::FileNotFound, file);
}
qint64 LinuxFileSystem::fileTime(const QString& file) {
    throw HostError(errors::FileNotFound, file);
}
void LinuxFileSystem::copyFile(const QString& source, const QString&) {
    throw HostError(errors::FileNotFound, source);
}
void LinuxFileSystem::createFolder(const QString& folder) {
    throw HostError(errors::PathNotFound, folder);
}
QString LinuxFileSystem::probe(const QString&, ProbeMask) {
    return {};
}
double LinuxFileSystem::clock() {
    return 0;
}
DriveSpace LinuxFileSystem::driveSpace(const QString& path) {
    throw HostError(errors::DriveNotReady, path);
}
bool LinuxFileSystem::isSameOrInside(const QString&, const QString&) {
    return false;
}
QString LinuxFileSystem::nativePathForDialog(const QString&) {
    return {};
}

} // namespace host
