#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

// A folder of this machine shared over SSH and mounted through sshfs, as a share on a server is
// mounted: an SSH server of the test's own on 127.0.0.1, on a free port, with a host key and a login
// key made for it in a temporary folder (key login only), and sshfs in the foreground, so that both
// are the test's own processes and end with it. Root runs the server as CI does; another user runs it
// as himself. Mounted for one test: unmounted and stopped when it goes.
class SshShare {
public:
    // What the server's SFTP offers. Without OpenSSH's posix-rename extension, as on many servers that
    // are not OpenSSH, sshfs renames with the protocol's own rename, which never replaces a file.
    enum class Sftp { Full, WithoutPosixRename };

    // Shares serverFolder (made where missing) on mountPoint; extraOptions go to sshfs's -o.
    SshShare(const QString& serverFolder, const QString& mountPoint, const QStringList& extraOptions = {},
             Sftp sftp = Sftp::Full);
    ~SshShare();
    SshShare(const SshShare&) = delete;
    SshShare& operator=(const SshShare&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted here (no FUSE, no sshd or sshfs, the server would not start).
    const QString& whyNot() const { return why_; }

private:
    bool makeKeys();
    bool startServer(Sftp sftp);
    bool mount(const QString& serverFolder, const QStringList& extraOptions);
    void stop(QProcess& process);

    QTemporaryDir keys_;
    QString mountPoint_;
    int port_ = 0;
    QProcess server_;
    QProcess sshfs_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testing
