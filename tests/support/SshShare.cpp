#include "support/SshShare.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace testing {

namespace {

constexpr long fuseMagic = 0x65735546;

// A program in the PATH or in the folders of the system's own; empty where it is not installed.
QString program(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// A TCP port of 127.0.0.1 that nothing listens on now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool isFuseMount(const QString& folder) {
    struct statfs fs {};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
           static_cast<long>(fs.f_type) == fuseMagic;
}

QString userName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString();
}

} // namespace

SshShare::SshShare(const QString& serverFolder, const QString& mountPoint, const QStringList& extraOptions,
                   Sftp sftp)
    : mountPoint_(mountPoint) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = QStringLiteral("this machine has no FUSE, or not for this user");
        return;
    }
    for (const char* tool : {"sshd", "sshfs", "ssh", "ssh-keygen"})
        if (program(QString::fromLatin1(tool)).isEmpty()) {
            why_ = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return;
        }
    if (!keys_.isValid() || !makeKeys() || !startServer(sftp))
        return;
    QDir().mkpath(serverFolder);
    mounted_ = mount(serverFolder, extraOptions);
}

SshShare::~SshShare() {
    if (mounted_) {
        // Detached, since the file system service may still hold folders there.
        if (::geteuid() == 0)
            ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
        else
            QProcess::execute(program(QStringLiteral("fusermount3")), {"-u", "-z", mountPoint_});
    }
    stop(sshfs_);
    stop(server_);
}

void SshShare::stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    if (&process == &sshfs_ && process.waitForFinished(2000))
        return; // it ends by itself once unmounted
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool SshShare::makeKeys() {
    for (const char* name : {"host_key", "user_key"}) {
        if (QProcess::execute(program(QStringLiteral("ssh-keygen")),
                              {"-q", "-t", "ed25519", "-N", "", "-C", "dravelin-test", "-f",
                               keys_.filePath(QString::fromLatin1(name))}) != 0) {
            why_ = QStringLiteral("ssh-keygen could not make a key");
            return false;
        }
    }
    if (!QFile::copy(keys_.filePath(QStringLiteral("user_key.pub")),
                     keys_.filePath(QStringLiteral("authorized_keys")))) {
        why_ = QStringLiteral("cannot write the authorized key");
        return false;
    }
    return true;
}

bool SshShare::startServer(Sftp sftp) {
    // Root's server wants the folder it drops privileges into, which a machine without the service
    // running may lack.
    if (::geteuid() == 0)
        ::mkdir("/run/sshd", 0755);
    // A port found free may be taken before the server binds it: then another is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freePort();
        const QString config = keys_.filePath(QStringLiteral("sshd_config"));
        QFile file(config);
        if (port_ == 0 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            why_ = QStringLiteral("no port or no configuration for the SSH server");
            return false;
        }
        // Key login only, for the user the test runs as; no PAM, so that a user who is not root can run
        // it; no checks of the temporary folder's modes. A request the SFTP server denies it does not
        // announce either, so sshfs does without it.
        file.write(QStringLiteral("ListenAddress 127.0.0.1\n"
                                  "Port %1\n"
                                  "HostKey %2\n"
                                  "AuthorizedKeysFile %3\n"
                                  "PidFile none\n"
                                  "UsePAM no\n"
                                  "StrictModes no\n"
                                  "PubkeyAuthentication yes\n"
                                  "AuthenticationMethods publickey\n"
                                  "PasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\n"
                                  "PermitRootLogin prohibit-password\n"
                                  "AllowUsers %4\n"
                                  "X11Forwarding no\n"
                                  "AllowTcpForwarding no\n"
                                  "PrintMotd no\n"
                                  "Subsystem sftp internal-sftp%5\n")
                       .arg(port_)
                       .arg(keys_.filePath(QStringLiteral("host_key")),
                            keys_.filePath(QStringLiteral("authorized_keys")), userName(),
                            sftp == Sftp::WithoutPosixRename ? QStringLiteral(" -P posix-rename") : QString())
                       .toLocal8Bit());
        file.close();
        // In the foreground, logging to its standard error: "Server listening on …" says it is ready.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(program(QStringLiteral("sshd")), {"-D", "-e", "-f", config});
        QByteArray said;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && server_.state() != QProcess::NotRunning &&
               !said.contains("Server listening")) {
            server_.waitForReadyRead(100);
            said += server_.readAll();
        }
        if (said.contains("Server listening"))
            return true;
        stop(server_);
        why_ = QStringLiteral("the SSH server did not start: ") + QString::fromLocal8Bit(said).trimmed();
    }
    return false;
}

bool SshShare::mount(const QString& serverFolder, const QStringList& extraOptions) {
    QDir().mkpath(mountPoint_);
    const QStringList options =
        QStringList{QStringLiteral("IdentityFile=") + keys_.filePath(QStringLiteral("user_key")),
                    QStringLiteral("IdentitiesOnly=yes"),
                    QStringLiteral("StrictHostKeyChecking=no"),
                    QStringLiteral("UserKnownHostsFile=/dev/null"),
                    QStringLiteral("BatchMode=yes"),
                    QStringLiteral("ConnectTimeout=5"),
                    QStringLiteral("LogLevel=ERROR"),
                    QStringLiteral("port=") + QString::number(port_)} +
        extraOptions;
    sshfs_.setProcessChannelMode(QProcess::MergedChannels);
    sshfs_.start(program(QStringLiteral("sshfs")),
                 {userName() + QStringLiteral("@127.0.0.1:") + serverFolder, mountPoint_, "-f", "-F",
                  "/dev/null", "-o", options.join(QLatin1Char(','))});
    // In the foreground sshfs says nothing once mounted: the mount point turning into FUSE does.
    sshfs_.waitForStarted(5000);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && sshfs_.state() == QProcess::Running) {
        if (isFuseMount(mountPoint_))
            return true;
        sshfs_.waitForFinished(20);
    }
    why_ = QStringLiteral("sshfs did not mount the share: ") +
           QString::fromLocal8Bit(sshfs_.readAll()).trimmed();
    stop(sshfs_);
    return false;
}

} // namespace testing
