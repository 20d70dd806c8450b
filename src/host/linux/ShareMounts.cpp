/*
 * Tells network shares from other mounts and finds the share folders inside the session's gvfs
 * mount. A folder's name is parsed into a kind and keys, and these decide both whether it counts
 * as a share and which address it stands for. The mount and the address lookup both compare
 * against sessionGvfsFolder, so another session's mount does not match. GvfsShareWatch lists the
 * folder on a timer and calls back when the list differs from the last one.
 */
#include "host/linux/ShareMounts.h"

#include <QMap>
#include <QSet>

#include <algorithm>

#include <dirent.h>
#include <unistd.h>

namespace host {

namespace {

constexpr char kGvfsType[] = "fuse.gvfsd-fuse";

// A gvfs folder's name is gvfs's own key of the location: "smb-share:server=127.0.0.1,share=foto%20album",
// its kind, then its keys in name order with their values percent-escaped.
struct GvfsName {
    QByteArray kind;
    QMap<QByteArray, QByteArray> keys; // values unescaped
};

// Cuts at the first colon, then at commas, then each pair at its first equals sign. Values are
// unescaped only after the cutting, so an escaped comma or equals sign stays within its value. On
// false, parsed may be partly filled.
bool parseGvfsName(const QByteArray& name, GvfsName& parsed) {
    const qsizetype colon = name.indexOf(':');
    if (colon <= 0)
        return false;
    parsed.kind = name.left(colon);
    parsed.keys.clear();
    for (const QByteArray& pair : name.mid(colon + 1).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return false;
        parsed.keys.insert(pair.left(equals), QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return true;
}

// The scheme of the address of each kind of file share gvfs mounts; the other kinds are no drives.
QByteArray schemeOf(const GvfsName& name) {
    static const QMap<QByteArray, QByteArray> schemes = {
        {"smb-share", "smb"}, {"sftp", "sftp"},      {"ftp", "ftp"}, {"ftps", "ftps"},
        {"dav", "dav"},       {"afp-volume", "afp"}, {"nfs", "nfs"}};
    QByteArray scheme = schemes.value(name.kind);
    if (scheme == "dav" && name.keys.value("ssl") == "true")
        return "davs";
    return scheme;
}

// The scheme table is also the list of accepted kinds: a kind missing there has an empty scheme
// and is refused. On true, parsed is ready for addressOf.
bool isGvfsShareName(const QByteArray& name, GvfsName& parsed) {
    if (!parseGvfsName(name, parsed) || schemeOf(parsed).isEmpty())
        return false;
    return !parsed.keys.value(parsed.kind == "smb-share" ? "server" : "host").isEmpty();
}

QByteArray addressOf(const GvfsName& name) {
    const bool smb = name.kind == "smb-share";
    QByteArray address = schemeOf(name) + "://";
    QByteArray user = name.keys.value("user");
    if (smb && !user.isEmpty() && name.keys.contains("domain"))
        user = name.keys.value("domain") + ';' + user;
    if (!user.isEmpty())
        address += user + '@';
    const QByteArray host = name.keys.value(smb ? "server" : "host");
    // An IPv6 host is put in brackets to keep its colons apart from the port's: ::1 becomes [::1].
    address += host.contains(':') && !host.startsWith('[') ? '[' + host + ']' : host;
    if (name.keys.contains("port"))
        address += ':' + name.keys.value("port");
    // The prefix counts only where there is no share or volume; with none of them the address ends
    // in a single slash.
    QByteArray path = smb ? name.keys.value("share") : name.keys.value("volume");
    if (path.isEmpty())
        path = name.keys.value("prefix");
    address += path.startsWith('/') ? path : '/' + path;
    return address;
}

QByteArray lastName(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray parentOf(const QByteArray& path) {
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
}

} // namespace

bool isShareMount(const Mount& mount) {
    static const QSet<QByteArray> shareTypes = {"fuse.smbnetfs", "fuse.sshfs", "fuse.rclone", "davfs",
                                                "fuse.davfs"};
    if (shareTypes.contains(mount.type))
        return true;
    // davfs2 mounts through FUSE as type "fuse" with the server's address as its source.
    return mount.type == "fuse" &&
           (mount.source.startsWith("http://") || mount.source.startsWith("https://"));
}

bool isGvfsMount(const Mount& mount) {
    return mount.type == kGvfsType;
}

QByteArray sessionGvfsFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = "/run/user/" + QByteArray::number(::getuid());
    return runtime + "/gvfs";
}

QList<QByteArray> sharesInGvfsFolder(const QByteArray& folder) {
    QList<QByteArray> roots;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return roots;
    GvfsName parsed;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // A file system may leave the type unknown; such an entry is judged by its name alone.
        if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) && isGvfsShareName(name, parsed))
            roots.append(folder + '/' + name);
    }
    ::closedir(dir);
    // readdir promises no order, and the watch compares lists position by position: unsorted, a
    // mere reordering would count as a change.
    std::sort(roots.begin(), roots.end());
    return roots;
}

QByteArray sessionGvfsMount(const QList<Mount>& mounts) {
    QByteArray folder = sessionGvfsFolder();
    for (const Mount& mount : mounts)
        if (isGvfsMount(mount) && mount.mountPoint == folder)
            return folder;
    return {};
}

GvfsShareWatch::GvfsShareWatch(std::chrono::milliseconds interval, std::function<void()> changed)
    : changed_(std::move(changed)) {
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
}

// The new folder's shares become the baseline without a call to changed_. A timer already running
// is left alone, so following again does not put off the next look.
void GvfsShareWatch::follow(const QByteArray& folder) {
    folder_ = folder;
    seen_ = folder_.isEmpty() ? QList<QByteArray>() : sharesInGvfsFolder(folder_);
    if (folder_.isEmpty())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

// A folder that cannot be read lists as empty, so shares seen before are then reported as a
// change. seen_ is set before the callback, which may itself call follow without its baseline
// being overwritten afterwards.
void GvfsShareWatch::look() {
    QList<QByteArray> shares = sharesInGvfsFolder(folder_);
    if (shares == seen_)
        return;
    seen_ = std::move(shares);
    changed_();
}

QString gvfsShareAddress(const QByteArray& root) {
    GvfsName parsed;
    if (parentOf(root) != sessionGvfsFolder() || !isGvfsShareName(lastName(root), parsed))
        return {};
    return QString::fromUtf8(addressOf(parsed));
}

} // namespace host
