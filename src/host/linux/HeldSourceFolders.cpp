#include "host/linux/HeldSourceFolders.h"

#include "host/linux/NameCodec.h"

#include <QStringView>

#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace host {

namespace {

constexpr QChar kBackslash = QLatin1Char('\\');

} // namespace

NativePlace HeldSourceFolders::place(const QString& path, Check check) {
    const qsizetype cut = path.lastIndexOf(kBackslash);
    const QStringView name = cut < 0 ? QStringView() : QStringView(path).mid(cut + 1);
    if (!duringRun_ || cut < 2 || name.isEmpty() || name == u"." || name == u"..")
        return {AT_FDCWD, paths_.parse(path).native()};
    const QStringView folderText = QStringView(path).left(cut);
    struct stat now {};
    for (HeldFolder& held : held_)
        if (held.fd.get() >= 0 && held.text == folderText) {
            // Taken again only while its path still leads to it: a folder moved away or replaced
            // meanwhile is opened again by its path. A file to be copied is always opened in the
            // folder its path names; a look trusts a recent check.
            const auto moment = std::chrono::steady_clock::now();
            if (check == Check::ForOpening || moment - held.checked >= lookTrust) {
                if (::stat(held.native.constData(), &now) != 0 || now.st_dev != held.device ||
                    now.st_ino != held.inode) {
                    held.fd.reset();
                    held.lastUse = 0;
                    break;
                }
                held.checked = moment;
            }
            held.lastUse = ++uses_;
            return {held.fd.get(), names::toNative(name)};
        }
    QByteArray folder = paths_.parse(folderText.toString()).native();
    Fd fd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &now) != 0)
        return {AT_FDCWD, paths_.parse(path).native()}; // the whole path then says what is missing
    HeldFolder& oldest = held_[0].lastUse <= held_[1].lastUse ? held_[0] : held_[1];
    oldest = {std::move(fd), folderText.toString(),           std::move(folder), now.st_dev, now.st_ino,
              ++uses_,       std::chrono::steady_clock::now()};
    return {oldest.fd.get(), names::toNative(name)};
}

void HeldSourceFolders::restart(bool duringRun) {
    for (HeldFolder& held : held_) {
        held.fd.reset();
        held.text.clear();
    }
    duringRun_ = duringRun;
}

} // namespace host
