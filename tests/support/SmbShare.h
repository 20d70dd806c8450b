#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/types.h>

namespace testing {

// How a desktop mounts an SMB share through FUSE: gvfs (what GNOME Files does), or smbnetfs.
enum class SmbClient { Gvfs, Smbnetfs };

// A share on an SMB server of the test's own, mounted as a desktop mounts one: Samba on 127.0.0.1 in a
// network namespace that holds only the loopback, so that no port of the machine is touched, with all
// its state in a temporary folder; the client (gvfs on a session bus of its own, or smbnetfs) lives in
// that namespace too. The share is bound on mountPoint, so that a drive of the test stands on it. Root
// only: a network namespace needs it. Everything ends with the fixture, mounts first.
class SmbShare {
public:
    SmbShare(SmbClient client, const QString& mountPoint);
    ~SmbShare();
    SmbShare(const SmbShare&) = delete;
    SmbShare& operator=(const SmbShare&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted here (no root, no FUSE, no namespace, a tool missing, no answer).
    const QString& whyNot() const { return why_; }

    // The folder the share is bound on, and the client's own folder of it.
    const QString& mountFolder() const { return mountPoint_; }
    const QString& clientFolder() const { return clientFolder_; }
    // The server's own disk: what arrived is read here, never through the mount.
    QString serverFolder() const;

    // The server stops answering (SIGSTOP of every smbd process) and answers again (SIGCONT).
    void stopServer();
    void continueServer();
    // From now on every rename the server makes fails with EACCES (strace injects the error into the
    // smbd processes); false, and whyNot says why, where the processes cannot be traced here.
    bool failServerRenames();
    // The server renames again.
    void endRenameFailures();

    // Unmounts, ends the client, its bus and the server, and every other process of the namespace.
    // Waits a bounded time for each; what does not end in time is killed.
    void stop();

private:
    bool startNamespace();
    bool startServer();
    bool mountThroughGvfs();
    bool mountThroughSmbnetfs();
    bool bind();
    QStringList inNamespace(const QStringList& command) const;
    bool runInNamespace(const QStringList& command, int timeoutMs, const QProcessEnvironment& environment);
    std::vector<pid_t> serverProcesses() const;
    void endNamespaceProcesses();
    QString path(const QString& relative) const;

    SmbClient client_;
    QString mountPoint_;
    QTemporaryDir state_;
    QString clientFolder_;
    QString netNamespace_; // "net:[…]" of the namespace, to find its processes
    QProcessEnvironment clientEnvironment_;
    // Each runs in the foreground, so that it is the test's own process.
    std::unique_ptr<QProcess> holder_; // keeps the namespace while the others come and go
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> smbnetfs_;
    std::unique_ptr<QProcess> strace_;
    QString why_;
    bool bound_ = false;
    bool clientMounted_ = false;
    bool serverStopped_ = false;
    bool mounted_ = false;
};

} // namespace testing
