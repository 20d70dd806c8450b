#include "host/linux/LinuxFileSystem.h"
#include "host/linux/NetworkShares.h"
#include "host/linux/ShareMounts.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A folder of the test standing in for the FUSE mount of this session's gvfs: the session's runtime
// folder is the test's while it lives, and the mount table's text names it.
class FakeGvfs {
public:
    FakeGvfs()
        : runtimeBefore_(qgetenv("XDG_RUNTIME_DIR")) {
        QDir().mkpath(folder());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~FakeGvfs() { qputenv("XDG_RUNTIME_DIR", runtimeBefore_); }
    FakeGvfs(const FakeGvfs&) = delete;
    FakeGvfs& operator=(const FakeGvfs&) = delete;

    QString folder() const { return dir_.path() + QStringLiteral("/gvfs"); }
    QByteArray mountLine() const {
        return "60 27 0:61 / " + QFile::encodeName(folder()) +
               " rw,nosuid,nodev,relatime - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=0,group_id=0\n";
    }
    // A location gvfs mounted: a folder of its own, with the given subfolder in it.
    void mount(const QString& name, const QString& subfolder = QString()) const {
        QVERIFY(QDir().mkpath(folder() + QLatin1Char('/') + name + QLatin1Char('/') + subfolder));
    }
    void unmount(const QString& name) const {
        QVERIFY(QDir(folder() + QLatin1Char('/') + name).removeRecursively());
    }

private:
    QByteArray runtimeBefore_;
    QTemporaryDir dir_;
};

QStringList entriesOf(const host::DriveTable& drives) {
    QStringList entries;
    for (const host::Drive& drive : drives)
        entries.append(drive.entryText);
    return entries;
}

const QByteArray kRootLine = "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";

} // namespace

class TestShareDrives : public QObject {
    Q_OBJECT
    bool ownMountTable_ = false;

private slots:
    // What a copy does differently on a share follows from the mount's type and source: a share's EIO is
    // a server that stopped answering; SMB through gvfs and smbnetfs (and any share not known to do
    // better) removes a file before renaming over it, so the earlier file is moved aside first; WebDAV
    // keeps no time of its own. A stick served through FUSE is no share.
    void whatAMountSaysOfAShare_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("renamesInOneStep");
        QTest::addColumn<bool>("keepsNoTimes");
        QTest::newRow("ext4") << QByteArray("ext4") << QByteArray("/dev/sda1") << false << true << false;
        QTest::newRow("fusefat") << QByteArray("fuse.fusefat") << QByteArray("/home/a/stick.img") << false
                                 << true << false;
        QTest::newRow("exfat-fuse") << QByteArray("fuseblk") << QByteArray("/dev/sdb1") << false << true
                                    << false;
        QTest::newRow("SMB through gvfs")
            << QByteArray("fuse.gvfsd-fuse") << QByteArray("gvfsd-fuse") << true << false << false;
        QTest::newRow("SMB through smbnetfs")
            << QByteArray("fuse.smbnetfs") << QByteArray("smbnetfs") << true << false << false;
        QTest::newRow("the kernel's cifs")
            << QByteArray("cifs") << QByteArray("//nas/foto") << true << true << false;
        QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << QByteArray("ann@nas:/data") << true << true
                               << false;
        QTest::newRow("WebDAV through davfs2")
            << QByteArray("fuse") << QByteArray("http://127.0.0.1:8088/") << true << false << true;
        QTest::newRow("WebDAV through rclone")
            << QByteArray("fuse.rclone") << QByteArray(":webdav{GQrui}:") << true << false << true;
        QTest::newRow("rclone over SFTP")
            << QByteArray("fuse.rclone") << QByteArray("backup:") << true << false << false;
        QTest::newRow("an unknown driver of an address")
            << QByteArray("fuse.cloudfs") << QByteArray("https://cloud/") << true << false << true;
    }
    void whatAMountSaysOfAShare() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, source);
        QFETCH(bool, share);
        QFETCH(bool, renamesInOneStep);
        QFETCH(bool, keepsNoTimes);
        host::Mount mount;
        mount.device = 42;
        mount.root = "/";
        mount.mountPoint = "/media/ann/drive";
        mount.type = type;
        mount.source = source;
        const host::ShareKind kind = host::shareKindOf(42, {mount});
        QCOMPARE(kind.share, share);
        QCOMPARE(kind.renameReplacesInOneStep, renamesInOneStep);
        QCOMPARE(kind.keepsNoTimes, keepsNoTimes);
    }

    // The machine's mount table tells of every mount anywhere, also those of other programs. Where it
    // may (root), this test takes a mount table of its own that no other mount reaches, so that every
    // word of the drive source is its own doing.
    void initTestCase() {
        ownMountTable_ =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    // The drives of a mount table's text and of the listing of the gvfs folder it names.
    void drivesOfMountsAndGvfs_data() {
        QTest::addColumn<QByteArray>("mountLines"); // beside / and the gvfs mount
        QTest::addColumn<QStringList>("gvfsFolders");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("the gvfs mount alone is no drive")
            << QByteArray() << QStringList{} << QStringList{"c: [/]"};
        QTest::newRow("an SMB share is a drive of its own")
            << QByteArray() << QStringList{"smb-share:server=127.0.0.1,share=share"}
            << QStringList{"c: [/]", "d: [smb://127.0.0.1/share]"};
        QTest::newRow("escaped names read as typed")
            << QByteArray() << QStringList{"smb-share:server=127.0.0.1,share=foto%20album"}
            << QStringList{"c: [/]", "d: [smb://127.0.0.1/foto album]"};
        QTest::newRow("user, domain and port")
            << QByteArray() << QStringList{"smb-share:domain=WORK,port=4445,server=nas,share=data,user=ann"}
            << QStringList{"c: [/]", "d: [smb://WORK;ann@nas:4445/data]"};
        QTest::newRow("SFTP, FTP, AFP and NFS")
            << QByteArray()
            << QStringList{"sftp:host=server,user=ann", "sftp:host=%3A%3A1", "ftp:host=files,port=2121",
                           "afp-volume:host=mac,user=bo,volume=Werk", "nfs:host=nas,prefix=%2Fexport%2Fdata"}
            << QStringList{"c: [/]",
                           "d: [afp://bo@mac/Werk]",
                           "e: [ftp://files:2121/]",
                           "f: [nfs://nas/export/data]",
                           "g: [sftp://[::1]/]",
                           "h: [sftp://ann@server/]"};
        QTest::newRow("WebDAV with and without TLS")
            << QByteArray()
            << QStringList{"dav:host=127.0.0.1,port=8088,ssl=false",
                           "dav:host=cloud,prefix=%2Fremote.php%2Fwebdav,ssl=true"}
            << QStringList{"c: [/]", "d: [dav://127.0.0.1:8088/]", "e: [davs://cloud/remote.php/webdav]"};
        QTest::newRow("what is no file share stays out")
            << QByteArray()
            << QStringList{"trash:",
                           "network:",
                           "computer:",
                           "smb-server:server=nas",
                           "mtp:host=Phone_123",
                           "gphoto2:host=Camera",
                           "archive:host=file%253A%252F%252F%252Ftmp%252Fa.zip",
                           "smb-share:share=noserver",
                           "not a key of a mount"}
            << QStringList{"c: [/]"};
        QTest::newRow("shares among sticks, by where they lie")
            << QByteArray("40 27 8:33 / /media/anna/USB rw - vfat /dev/sdc1 rw\n"
                          "41 27 8:34 / /zzz/disk rw - vfat /dev/sdc2 rw\n")
            << QStringList{"smb-share:server=b,share=s", "dav:host=a,ssl=false"}
            << QStringList{"c: [/]", "d: [/media/anna/USB]", "e: [dav://a/]", "f: [smb://b/s]"};
        // Shares through FUSE drivers of their own are drives where the user mounted them, and a
        // FUSE drive of a stick outside the usual places is still none.
        QTest::newRow("smbnetfs, davfs2, sshfs and rclone wherever mounted")
            << QByteArray("50 27 0:70 / /home/ann/smb rw - fuse.smbnetfs smbnetfs rw\n"
                          "51 27 0:71 / /home/ann/dav rw - fuse http://127.0.0.1:8088/ rw\n"
                          "52 27 0:72 / /home/ann/ssh rw - fuse.sshfs ann@server: rw\n"
                          "53 27 0:73 / /srv/cloud rw - fuse.rclone cloud: rw\n"
                          "54 27 0:74 / /home/ann/webdav rw - davfs https://cloud/dav rw\n"
                          "55 27 0:75 / /home/ann/stick rw - fuse.fusefat fusefat rw\n")
            << QStringList{} << QStringList{"c: [/]",
                                            "d: [/home/ann/dav]",
                                            "e: [/home/ann/smb]",
                                            "f: [/home/ann/ssh]",
                                            "g: [/home/ann/webdav]",
                                            "h: [/srv/cloud]"};
    }
    void drivesOfMountsAndGvfs() {
        QFETCH(QByteArray, mountLines);
        QFETCH(QStringList, gvfsFolders);
        QFETCH(QStringList, entries);
        FakeGvfs gvfs;
        for (const QString& name : gvfsFolders)
            gvfs.mount(name);
        const host::DriveTable drives = host::drivesFromMountInfo(kRootLine + gvfs.mountLine() + mountLines);
        QCOMPARE(entriesOf(drives), entries);
        // A share's root is its folder in the gvfs mount.
        for (const host::Drive& drive : drives)
            if (drive.entryText.contains(QStringLiteral("://")))
                QCOMPARE(QFileInfo(QFile::decodeName(drive.nativeRoot)).absolutePath(), gvfs.folder());
    }

    // Only folders of a gvfs mount are its shares: a file named like one is not, and a gvfs mount that
    // cannot be read (another user's) has none.
    void onlyReadableFoldersAreShares() {
        FakeGvfs gvfs;
        QFile file(gvfs.folder() + QStringLiteral("/smb-share:server=a,share=b"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(host::sharesInGvfsFolder(QFile::encodeName(gvfs.folder())), QList<QByteArray>{});
        QCOMPARE(host::sharesInGvfsFolder(QFile::encodeName(gvfs.folder() + QStringLiteral("/none"))),
                 QList<QByteArray>{});
        // A folder named like a share outside the session's gvfs mount is shown by its path.
        QCOMPARE(host::gvfsShareAddress("/mnt/gvfs/smb-share:server=a,share=b"), QString());
    }

    // Only this session's gvfs mount is looked at: root sees those of every session, and one whose
    // daemon hangs would hang the window too.
    void onlyTheSessionsGvfsIsRead() {
        QTemporaryDir other;
        const QString otherGvfs = other.path() + QStringLiteral("/gvfs");
        QVERIFY(QDir().mkpath(otherGvfs + QStringLiteral("/smb-share:server=nas,share=theirs")));
        FakeGvfs gvfs;
        gvfs.mount(QStringLiteral("smb-share:server=nas,share=mine"));
        const QByteArray otherLine = "61 27 0:62 / " + QFile::encodeName(otherGvfs) +
                                     " rw - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000,group_id=1000\n";
        QCOMPARE(entriesOf(host::drivesFromMountInfo(kRootLine + otherLine + gvfs.mountLine())),
                 (QStringList{"c: [/]", "d: [smb://nas/mine]"}));
        QCOMPARE(entriesOf(host::drivesFromMountInfo(kRootLine + otherLine)), QStringList{"c: [/]"});
        // Without a runtime folder, the one systemd makes for the user.
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(host::sessionGvfsFolder(), "/run/user/" + QByteArray::number(::getuid()) + "/gvfs");
    }

    // The listing of the gvfs folders followed is looked at on a timer: a share that comes or goes is
    // told, anything else is not, and nothing is looked at while no folder is followed.
    void gvfsShareWatchTellsOfShares() {
        FakeGvfs gvfs;
        int told = 0;
        host::GvfsShareWatch watch(20ms, [&told] { ++told; });
        QVERIFY(!watch.looking());
        gvfs.mount(QStringLiteral("smb-share:server=nas,share=old"));
        watch.follow(QFile::encodeName(gvfs.folder()));
        QVERIFY(watch.looking());
        QTest::qWait(100);
        QCOMPARE(told, 0); // what was there when following began is no change

        gvfs.mount(QStringLiteral("smb-share:server=nas,share=foto"));
        QTRY_VERIFY_WITH_TIMEOUT(told >= 1, 2000);
        QTest::qWait(100);
        QCOMPARE(told, 1); // once

        gvfs.mount(QStringLiteral("trash:"));
        QTest::qWait(100);
        QCOMPARE(told, 1);

        gvfs.unmount(QStringLiteral("smb-share:server=nas,share=old"));
        QTRY_COMPARE_WITH_TIMEOUT(told, 2, 2000);

        watch.follow({});
        QVERIFY(!watch.looking());
        gvfs.mount(QStringLiteral("sftp:host=server"));
        QTest::qWait(100);
        QCOMPARE(told, 2);
    }

    // A share gvfs mounts or unmounts is told through the event loop, though the mount table stays as
    // it is, and the file system takes it up as a drive whose root is its folder.
    void sharesOfGvfsAreTakenUp() {
        if (!ownMountTable_)
            QSKIP("needs a mount table of its own (root)");
        FakeGvfs gvfs;
        QByteArray mountInfo = kRootLine + gvfs.mountLine();
        QTemporaryDir root;
        host::LinuxFileSystem fs(host::drivesAt({{QLatin1Char('c'), root.path()}}),
                                 host::driveSourceReading([&] { return mountInfo; }, 20ms));
        int told = 0;
        fs.watchDrives([&told] { ++told; });
        QTest::qWait(100);
        // A word without a change costs a look only: what counts is the word that follows the share. (The
        // watch alone is held to silence above; here the machine's own mount table is watched as well.)
        const int beforeMount = told;

        gvfs.mount(QStringLiteral("smb-share:server=nas,share=foto"), QStringLiteral("album"));
        QTRY_VERIFY_WITH_TIMEOUT(told > beforeMount, 2000);
        QCOMPARE(fs.driveEntries().size(), 1); // only refreshDrives changes the table
        QVERIFY(fs.refreshDrives());
        QCOMPARE(fs.driveEntries().last(), QStringLiteral("d: [smb://nas/foto]"));
        QCOMPARE(fs.subfolderNames(QStringLiteral("d:\\")), QStringList{QStringLiteral("album")});

        const int beforeUnmount = told;
        gvfs.unmount(QStringLiteral("smb-share:server=nas,share=foto"));
        QTRY_VERIFY_WITH_TIMEOUT(told > beforeUnmount, 2000);
        QVERIFY(fs.refreshDrives());
        QCOMPARE(fs.driveEntries().size(), 1);

        fs.watchDrives({});
        told = 0;
        gvfs.mount(QStringLiteral("smb-share:server=nas,share=foto"));
        QTest::qWait(100);
        QCOMPARE(told, 0); // no longer watched
    }

    // A gvfs mount that comes is told by the mount table, and its shares are followed from then on
    // (root, tmpfs).
    void gvfsMountThatComesIsFollowed() {
        if (!ownMountTable_)
            QSKIP("needs a mount table of its own (root)");
        FakeGvfs gvfs;
        QByteArray mountInfo = kRootLine;
        const std::unique_ptr<host::DriveSource> source =
            host::driveSourceReading([&] { return mountInfo; }, 20ms);
        int told = 0;
        source->watch([&told] { ++told; });
        gvfs.mount(QStringLiteral("sftp:host=server"));
        QTest::qWait(100);
        QCOMPARE(told, 0); // no gvfs mount, no look at its folder
        QCOMPARE(source->roots(), QList<QByteArray>{});

        mountInfo += gvfs.mountLine();
        QTemporaryDir dir;
        int beforeUnmount = 0;
        {
            // A change of the machine's mount table stands for the gvfs mount's coming.
            testing::SmallFileSystem mounted(dir.path() + QStringLiteral("/m"), "64k");
            if (!mounted.mounted())
                QSKIP(qPrintable(mounted.whyNot()));
            // One mount may reach the table as more than one change: each is a word, and at least one comes.
            QTRY_VERIFY_WITH_TIMEOUT(told >= 1, 1000);
            QTest::qWait(50);
            beforeUnmount = told;
        }
        QCOMPARE(source->roots(), QList<QByteArray>{QFile::encodeName(gvfs.folder()) + "/sftp:host=server"});
        QTRY_VERIFY_WITH_TIMEOUT(told > beforeUnmount, 1000); // the unmount
        QTest::qWait(100);
        const int beforeShare = told;
        gvfs.mount(QStringLiteral("dav:host=cloud,ssl=true"));
        QTRY_VERIFY_WITH_TIMEOUT(told > beforeShare, 2000);
        source->watch({});
    }
};

QTEST_GUILESS_MAIN(TestShareDrives)
#include "tst_shareDrives.moc"
