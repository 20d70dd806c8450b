/*
 * Starts a private Samba server in a network namespace, mounts its share through a FUSE client and
 * binds that mount on the test's folder. The constructor runs this as a chain, namespace, server,
 * client, bind, and the first step that fails leaves its reason in why_ and mounted_ false. A
 * long-running holder process keeps the namespace alive, and the server and the client join it
 * through nsenter by the holder's pid. Only the network is separate: files, mounts and pids are
 * shared with the test, so it can bind the client's folder and signal smbd directly. stop() undoes
 * the chain, mounts before processes, and the destructor calls it too.
 */
#include "support/SmbShare.h"

#include "support/TempDrives.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace testing {

namespace {

constexpr long fuseMagic = 0x65735546;
// Carries no port, so the client takes the standard one, 445, which the server's configuration
// sets. The gvfs unmount must name the same URL as the mount.
const QString shareUrl = QStringLiteral("smb://127.0.0.1/share");

// A program in the PATH or in the folders of the system's own; empty where it is not installed.
QString program(const QString& name) {
    // Searches the PATH first; the second search covers the sbin folders, which a user's PATH
    // often leaves out.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// False also when statfs fails, as for a folder that does not exist yet, so it can be polled while
// a client is still mounting.
bool isFuseMount(const QString& folder) {
    struct statfs fs {};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
           static_cast<long>(fs.f_type) == fuseMagic;
}

// The link reads like "net:[4026531840]". Qt makes its target an absolute path, so only the part
// after the last slash is kept. Empty where the link cannot be read, for example once the process
// has ended.
QString netNamespaceOf(pid_t pid) {
    return QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(pid))
        .symLinkTarget()
        .section(QLatin1Char('/'), -1);
}

// Polls until done() holds or timeoutMs have passed.
template <typename Done> bool waitFor(int timeoutMs, Done done) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it is tried at least once and one that
    // already holds costs no sleep.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Ends a process of the test's own: asks it, then kills it; never waits more than a few seconds.
void end(std::unique_ptr<QProcess>& process) {
    // An empty pointer is accepted and the pointer is empty afterwards, so ending the same process
    // twice does no harm. At worst this takes two waits of 3 s.
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

// A process of the test's own in a session of its own: smbd ends by signalling its whole process group,
// which must not be the test's.
std::unique_ptr<QProcess> ownSession(const QString& logFile) {
    auto process = std::make_unique<QProcess>();
    // Runs in the child between fork and exec, where only async-signal-safe calls such as setsid
    // are allowed.
    process->setChildProcessModifier([] { ::setsid(); });
    process->setStandardOutputFile(logFile);
    // Both streams share one file. Append keeps the opening for standard error from cutting off
    // what standard output has there.
    process->setStandardErrorFile(logFile, QIODevice::Append);
    return process;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

// Checks what the machine offers before anything is started, so a missing tool costs nothing to
// undo. A test reads mounted() and, where it is false, skips or reports with whyNot().
SmbShare::SmbShare(SmbClient client, const QString& mountPoint)
    : client_(client)
    , mountPoint_(mountPoint) {
    if (::geteuid() != 0) {
        why_ = QStringLiteral("a network namespace of its own for the SMB server needs root");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = QStringLiteral("this machine has no FUSE");
        return;
    }
    QStringList tools{"unshare", "nsenter", "ip", "smbd"};
    // Only the tools of the chosen client are required: a machine without smbnetfs can still run
    // the gvfs tests.
    tools += client == SmbClient::Gvfs ? QStringList{"dbus-run-session", "gio"} : QStringList{"smbnetfs"};
    for (const QString& tool : tools)
        if (program(tool).isEmpty()) {
            why_ = tool + QStringLiteral(" is not installed");
            return;
        }
    // This daemon lies outside the PATH, so program() would not find it; its full path is looked
    // up instead.
    if (client == SmbClient::Gvfs && !QFileInfo::exists(QStringLiteral("/usr/libexec/gvfsd-fuse"))) {
        why_ = QStringLiteral("gvfs-fuse is not installed");
        return;
    }
    // The order matters: the server is started inside the namespace, so the holder must be running
    // first. Each step has set why_ itself when it returns false.
    if (!state_.isValid() || !startNamespace() || !startServer())
        return;
    clientMounted_ = client == SmbClient::Gvfs ? mountThroughGvfs() : mountThroughSmbnetfs();
    mounted_ = clientMounted_ && bind();
}

SmbShare::~SmbShare() {
    stop();
}

QString SmbShare::path(const QString& relative) const {
    return state_.filePath(relative);
}

QString SmbShare::serverFolder() const {
    return path(QStringLiteral("share"));
}

QStringList SmbShare::inNamespace(const QStringList& command) const {
    // Arguments for nsenter: -n enters only the holder's network namespace, and "--" keeps the
    // command's own options from being read as nsenter's. holder_ must be set and running, since
    // its pid names the namespace.
    return QStringList{"-t", QString::number(holder_->processId()), "-n", "--"} + command;
}

bool SmbShare::runInNamespace(const QStringList& command, int timeoutMs,
                              const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output is merged in, so that the command's own message ends up in why_ below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(QStringLiteral("nsenter")), inNamespace(command));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        why_ = command.first() + QStringLiteral(" did not end in time");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why_ = command.join(QLatin1Char(' ')) + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool SmbShare::startNamespace() {
    holder_ = ownSession(path(QStringLiteral("holder.log")));
    holder_->start(program(QStringLiteral("unshare")), {"-n", "--", "sleep", "infinity"});
    // Until unshare has done its work the child still shows the test's own namespace. The wait
    // below therefore compares against this value, as a non-empty name alone would prove nothing.
    const QString own = netNamespaceOf(::getpid());
    // unshare turns into sleep once the namespace is made.
    const bool made =
        holder_->waitForStarted(5000) && waitFor(5000, [&] {
            const QString ns = netNamespaceOf(static_cast<pid_t>(holder_->processId()));
            return holder_->state() == QProcess::Running && !ns.isEmpty() && ns != own &&
                   QFile(QStringLiteral("/proc/%1/comm").arg(holder_->processId())).open(QIODevice::ReadOnly);
        });
    if (!made || holder_->state() != QProcess::Running) {
        why_ = QStringLiteral("this machine gives no network namespace of its own: ") +
               QString::fromLocal8Bit(readFile(path(QStringLiteral("holder.log")))).trimmed();
        return false;
    }
    // From here on endNamespaceProcesses() has something to look for; before this it returns at
    // once.
    netNamespace_ = netNamespaceOf(static_cast<pid_t>(holder_->processId()));
    return runInNamespace({program(QStringLiteral("ip")), "link", "set", "lo", "up"}, 5000,
                          QProcessEnvironment::systemEnvironment());
}

bool SmbShare::startServer() {
    // In the configuration below, arg() puts this folder for %1 and the shared folder for %2. The
    // %m in the log name is no place marker of Qt's, so it reaches Samba, which expands it itself.
    const QString s = path(QStringLiteral("smb"));
    for (const char* folder : {"private", "lock", "state", "cache", "run", "ncalrpc", "log"})
        QDir().mkpath(s + QLatin1Char('/') + QLatin1String(folder));
    QDir().mkpath(serverFolder());
    // A standalone server on the loopback only, whose guests are root on its disk; no printers, no
    // NetBIOS, and nothing of the machine's own Samba (every folder and database is here).
    writeFile(s + QStringLiteral("/smb.conf"),
              QStringLiteral("[global]\n"
                             "  server role = standalone server\n"
                             "  interfaces = lo\n"
                             "  bind interfaces only = yes\n"
                             "  disable netbios = yes\n"
                             "  smb ports = 445\n"
                             "  private dir = %1/private\n"
                             "  lock directory = %1/lock\n"
                             "  state directory = %1/state\n"
                             "  cache directory = %1/cache\n"
                             "  pid directory = %1/run\n"
                             "  ncalrpc dir = %1/ncalrpc\n"
                             "  log file = %1/log/log.%m\n"
                             "  passdb backend = tdbsam:%1/private/passdb.tdb\n"
                             "  map to guest = Bad User\n"
                             "  load printers = no\n"
                             "  printcap name = /dev/null\n"
                             "  disable spoolss = yes\n"
                             "[share]\n"
                             "  path = %2\n"
                             "  read only = no\n"
                             "  guest ok = yes\n"
                             "  force user = root\n")
                  .arg(s, serverFolder())
                  .toLocal8Bit());
    server_ = ownSession(s + QStringLiteral("/smbd.out"));
    // nsenter turns into smbd: the process is the server's first.
    server_->start(program(QStringLiteral("nsenter")),
                   inNamespace({program(QStringLiteral("smbd")), "--foreground", "--no-process-group", "-d",
                                "0", "-s", s + QStringLiteral("/smb.conf")}));
    // Ready once port 445 of the namespace's loopback listens (0100007F:01BD, state 0A).
    const bool listening = server_->waitForStarted(5000) && waitFor(10000, [&] {
                               // A server that has died ends the wait early, and the state is
                               // tested again afterwards to tell the two cases apart. The table is
                               // read through the holder's pid, so it lists the namespace's
                               // sockets and a Samba of the machine itself is not mistaken for
                               // this one. The port is in hex: 01BD is 1 * 256 + 189 = 445.
                               return server_->state() != QProcess::Running ||
                                      readFile(QStringLiteral("/proc/%1/net/tcp").arg(holder_->processId()))
                                          .contains(" 0100007F:01BD 00000000:0000 0A ");
                           });
    if (!listening || server_->state() != QProcess::Running) {
        why_ = QStringLiteral("smbd did not start: ") +
               QString::fromLocal8Bit(readFile(s + QStringLiteral("/smbd.out"))).trimmed();
        return false;
    }
    return true;
}

// Starts a session bus in the namespace, then has gio mount the share over that bus. The gvfs
// daemons are started by the bus, so they land in the namespace too and can reach the server.
bool SmbShare::mountThroughGvfs() {
    // The session of a desktop user of its own, with no volume monitors: only the SMB daemon is needed.
    QDir().mkpath(path(QStringLiteral("home")));
    QDir().mkpath(path(QStringLiteral("xdg")));
    // A runtime directory is meant to be open to its owner alone.
    QFile::setPermissions(path(QStringLiteral("xdg")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    clientEnvironment_ = QProcessEnvironment::systemEnvironment();
    // Cuts the link to the session the test may have been started from, so that the mount is not
    // made by that desktop's gvfs, outside the namespace.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        clientEnvironment_.remove(QString::fromLatin1(name));
    clientEnvironment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("xdg")));
    clientEnvironment_.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    clientEnvironment_.insert(QStringLiteral("GVFS_REMOTE_VOLUME_MONITOR_IGNORE"), QStringLiteral("1"));
    // The shell writes the new bus's address here and then turns into sleep. dbus-run-session ends
    // its bus when its command ends, so the sleep keeps the bus alive.
    const QString addressFile = path(QStringLiteral("bus.address"));
    bus_ = ownSession(path(QStringLiteral("bus.log")));
    bus_->setProcessEnvironment(clientEnvironment_);
    bus_->start(
        program(QStringLiteral("nsenter")),
        inNamespace({program(QStringLiteral("dbus-run-session")), "--", "sh", "-c",
                     "echo \"$DBUS_SESSION_BUS_ADDRESS\" > " + addressFile + "; exec sleep infinity"}));
    // The shell creates the file empty before it writes, so existence is not enough: the newline
    // at the end shows that the whole address has arrived.
    if (!bus_->waitForStarted(5000) ||
        !waitFor(
            5000,
            [&] { return bus_->state() != QProcess::Running || readFile(addressFile).endsWith('\n'); }) ||
        bus_->state() != QProcess::Running) {
        why_ = QStringLiteral("the session bus did not start: ") +
               QString::fromLocal8Bit(readFile(path(QStringLiteral("bus.log")))).trimmed();
        return false;
    }
    clientEnvironment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                              QString::fromLocal8Bit(readFile(addressFile)).trimmed());
    // -a mounts anonymously, so no password is asked for; the server lets guests in.
    if (!runInNamespace({program(QStringLiteral("gio")), "mount", "-a", shareUrl}, 20000, clientEnvironment_))
        return false;
    // The folder name is the one gvfs builds from server and share, under gvfs in the runtime
    // directory set above.
    clientFolder_ = path(QStringLiteral("xdg/gvfs/smb-share:server=127.0.0.1,share=share"));
    // gio can return before the FUSE side shows the share, so the folder itself is polled.
    if (!waitFor(10000, [&] { return isFuseMount(clientFolder_); })) {
        why_ = QStringLiteral("gvfs mounted the share, but gvfsd-fuse shows it nowhere");
        return false;
    }
    return true;
}

bool SmbShare::mountThroughSmbnetfs() {
    const QString home = path(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.smb"));
    QDir().mkpath(path(QStringLiteral("mnt")));
    // A guest, within 20 s an answer; SMB2 at least, as a desktop's Samba client has it.
    writeFile(home + QStringLiteral("/.smb/smbnetfs.conf"), "smb_timeout 20000\nauth \"guest\" \"\"\n");
    // The file holds the login line, so it is kept to its owner.
    QFile::setPermissions(home + QStringLiteral("/.smb/smbnetfs.conf"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(home + QStringLiteral("/.smb/smb.conf"), "[global]\n  client min protocol = SMB2\n");
    // HOME leads smbnetfs to the .smb folder written above instead of the one of the user who runs
    // the test.
    clientEnvironment_ = QProcessEnvironment::systemEnvironment();
    clientEnvironment_.insert(QStringLiteral("HOME"), home);
    smbnetfs_ = ownSession(path(QStringLiteral("smbnetfs.log")));
    smbnetfs_->setProcessEnvironment(clientEnvironment_);
    smbnetfs_->start(program(QStringLiteral("nsenter")),
                     inNamespace({program(QStringLiteral("smbnetfs")), path(QStringLiteral("mnt")), "-f",
                                  "-o", "smb_query_browsers=false,use_libsecret=false"}));
    clientFolder_ = path(QStringLiteral("mnt/127.0.0.1/share"));
    // The share is reached on its first look.
    const bool reached =
        smbnetfs_->waitForStarted(5000) && waitFor(20000, [&] {
            // The FUSE test comes first, so the share's path is looked up only once smbnetfs
            // serves the folder. That lookup makes it connect, and a failed one is repeated until
            // the time is up.
            return smbnetfs_->state() != QProcess::Running ||
                   (isFuseMount(path(QStringLiteral("mnt"))) && QFileInfo(clientFolder_).isDir());
        });
    if (!reached || smbnetfs_->state() != QProcess::Running) {
        why_ = QStringLiteral("smbnetfs did not mount the share: ") +
               QString::fromLocal8Bit(readFile(path(QStringLiteral("smbnetfs.log")))).trimmed();
        return false;
    }
    clientMounted_ = true;
    return true;
}

bool SmbShare::bind() {
    QDir().mkpath(mountPoint_);
    // The test process makes this mount itself, which works because the client shares its mount
    // namespace. A bind mount ignores the file system type and data, hence the null pointers.
    bound_ = ::mount(QFile::encodeName(clientFolder_).constData(), QFile::encodeName(mountPoint_).constData(),
                     nullptr, MS_BIND, nullptr) == 0;
    if (!bound_)
        why_ = QStringLiteral("cannot bind the share on the drive's folder");
    return bound_;
}

std::vector<pid_t> SmbShare::serverProcesses() const {
    // The first smbd and every process it forked: one for each client's connection, and its helpers.
    std::vector<pid_t> found;
    if (!server_ || server_->state() != QProcess::Running)
        return found;
    found.push_back(static_cast<pid_t>(server_->processId()));
    // The list grows while it is walked, so it goes by index; iterators would not survive
    // push_back. With 100 first and the children "101 102", it becomes 100, 101, 102, and then the
    // children of 101 and 102 are added.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const QByteArray children =
            readFile(QStringLiteral("/proc/%1/task/%1/children").arg(found[i])).trimmed();
        // A process without children gives an empty text, which split() returns as one empty
        // piece; that piece is skipped.
        for (const QByteArray& child : children.split(' '))
            if (!child.isEmpty())
                found.push_back(static_cast<pid_t>(child.toInt()));
    }
    return found;
}

// Stopped processes keep their connections open, so a call on the share waits instead of failing
// at once.
void SmbShare::stopServer() {
    for (const pid_t pid : serverProcesses())
        ::kill(pid, SIGSTOP);
    // Remembered so that stop() can wake the server before it unmounts.
    serverStopped_ = true;
}

void SmbShare::continueServer() {
    // A stopped process still counts as running for QProcess and stays in /proc, so the same list
    // is found again.
    for (const pid_t pid : serverProcesses())
        ::kill(pid, SIGCONT);
    serverStopped_ = false;
}

bool SmbShare::failServerRenames() {
    if (program(QStringLiteral("strace")).isEmpty()) {
        why_ = QStringLiteral("strace is not installed");
        return false;
    }
    // Every smbd process, the one that serves this client's connection among them, and (-f) whatever
    // they fork later.
    const std::vector<pid_t> processes = serverProcesses();
    // An injected call is not carried out: it returns EACCES and the file keeps its name. The
    // trace goes to strace.out through -o, which leaves strace's own messages alone in strace.log
    // for the count below.
    QStringList arguments{"-f",
                          "-e",
                          "trace=rename,renameat,renameat2",
                          "-e",
                          "inject=rename,renameat,renameat2:error=EACCES",
                          "-o",
                          path(QStringLiteral("strace.out"))};
    for (const pid_t pid : processes)
        arguments << QStringLiteral("-p") << QString::number(pid);
    const QString said = path(QStringLiteral("strace.log"));
    strace_ = ownSession(said);
    strace_->start(program(QStringLiteral("strace")), arguments);
    // strace reports each process it attaches to. With three smbd processes the wait lasts until
    // three such lines are there; there may be more, since -f also reports later forks, hence the
    // >= below.
    const auto attached = [&] { return static_cast<std::size_t>(readFile(said).count(" attached")); };
    if (!strace_->waitForStarted(5000) ||
        !waitFor(5000,
                 [&] { return strace_->state() != QProcess::Running || attached() >= processes.size(); }) ||
        strace_->state() != QProcess::Running) {
        why_ = QStringLiteral("strace cannot trace the server here: ") +
               QString::fromLocal8Bit(readFile(said)).trimmed();
        // Lets go of any process already attached, so that a failed call leaves the server
        // renaming as before.
        end(strace_);
        return false;
    }
    return true;
}

void SmbShare::endRenameFailures() {
    end(strace_); // strace lets go of the processes as it ends
}

// Finds processes by namespace rather than by parent, since daemons started by the bus or forked
// by smbd are not children of the test.
void SmbShare::endNamespaceProcesses() {
    // An empty name must not go further: netNamespaceOf() is also empty for processes whose link
    // cannot be read, and all of those would match and be killed.
    if (netNamespace_.isEmpty())
        return;
    const auto inTheNamespace = [this] {
        std::vector<pid_t> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // /proc also holds folders such as "sys" and "net"; a name that is no number leaves
            // this false.
            bool isPid = false;
            const pid_t pid = static_cast<pid_t>(entry.toInt(&isPid));
            if (isPid && pid != ::getpid() && netNamespaceOf(pid) == netNamespace_)
                found.push_back(pid);
        }
        return found;
    };
    // Asks first, then kills what is left, listing the processes anew each round. SIGCONT goes
    // ahead because a stopped process would not act on SIGTERM until continued. Each round waits
    // up to 3 s.
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (const pid_t pid : inTheNamespace()) {
            ::kill(pid, SIGCONT);
            ::kill(pid, signal);
        }
        // An ended process leaves the namespace at once, even before it is reaped.
        if (waitFor(3000, [&] { return inTheNamespace().empty(); }))
            return;
    }
}

// May be called by a test and again by the destructor: flags and pointers are cleared on the way,
// so a second call finds little to do. It also cleans up after a constructor that gave up halfway.
void SmbShare::stop() {
    end(strace_);
    // The unmount through gio below may need answers from the server, so it must be awake by then.
    if (serverStopped_)
        continueServer();
    // The bind goes before the client's mount it was made from. MNT_DETACH takes it out of the
    // tree even while files there are open.
    if (bound_)
        ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    bound_ = false;
    if (clientMounted_ && client_ == SmbClient::Gvfs)
        runInNamespace({program(QStringLiteral("gio")), "mount", "-u", shareUrl}, 5000, clientEnvironment_);
    // Detached, since a call of the test may still wait in it; the client ends with the namespace.
    const QString clientMount =
        path(client_ == SmbClient::Gvfs ? QStringLiteral("xdg/gvfs") : QStringLiteral("mnt"));
    // Asks the kernel rather than a flag, which also catches a client that mounted its folder but
    // never got as far as the share.
    if (isFuseMount(clientMount))
        ::umount2(QFile::encodeName(clientMount).constData(), MNT_DETACH);
    clientMounted_ = false;
    mounted_ = false;
    if (smbnetfs_)
        smbnetfs_->waitForFinished(2000); // it ends by itself once unmounted
    // This reaches the holder and the server as well. The loop after it then mainly collects
    // processes that have already ended, and clears the pointers.
    endNamespaceProcesses();
    for (std::unique_ptr<QProcess>* process : {&smbnetfs_, &bus_, &server_, &holder_})
        end(*process);
    // The namespace is gone, and its number could be given to a new one, so a later call must not
    // search for it.
    netNamespace_.clear();
}

} // namespace testing
