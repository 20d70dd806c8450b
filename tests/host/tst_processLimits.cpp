// What the machine lets a paste use: the processors the process may keep busy (its affinity, within a
// cgroup's quota), and the descriptors it may hold open.
#include "host/linux/ProcessLimits.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <sched.h>
#include <sys/resource.h>

class TestProcessLimits : public QObject {
    Q_OBJECT
private slots:
    void quotaOfACgroup_data() {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<QByteArray>("cpuMax");
        QTest::addColumn<int>("processors");
        QTest::newRow("no limit") << 15 << QByteArray("max 100000\n") << 15;
        QTest::newRow("two processors") << 15 << QByteArray("200000 100000\n") << 2;
        QTest::newRow("a part of one keeps one busy") << 15 << QByteArray("150000 100000") << 2;
        QTest::newRow("a tenth") << 15 << QByteArray("10000 100000") << 1;
        QTest::newRow("more than the affinity") << 4 << QByteArray("800000 100000") << 4;
        QTest::newRow("no cgroup file") << 8 << QByteArray() << 8;
        QTest::newRow("nonsense") << 8 << QByteArray("veel 100000") << 8;
        QTest::newRow("no period") << 8 << QByteArray("200000 0") << 8;
    }
    void quotaOfACgroup() {
        QFETCH(int, allowed);
        QFETCH(QByteArray, cpuMax);
        QFETCH(int, processors);
        QCOMPARE(host::processorsWithinQuota(allowed, cpuMax), processors);
    }

    // Under taskset -c 0,1 the paste keeps two processors busy, not the machine's count.
    void affinityNarrowsTheProcessors() {
        cpu_set_t before;
        QVERIFY(::sched_getaffinity(0, sizeof before, &before) == 0);
        const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof before, &before); });
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        QVERIFY(::sched_setaffinity(0, sizeof one, &one) == 0);
        QCOMPARE(host::usableProcessors(), 1);
        ::sched_setaffinity(0, sizeof before, &before);
        QVERIFY(host::usableProcessors() >= 1);
        QVERIFY(host::usableProcessors() <= CPU_COUNT(&before));
    }

    void descriptorLimitIsRaisedToTheHardOne() {
        struct rlimit limit {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        if (limit.rlim_max <= 64)
            QSKIP("the hard limit leaves no room to lower the soft one");
        const struct rlimit lowered { 64, limit.rlim_max };
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        host::raiseDescriptorLimit();
        struct rlimit raised {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &raised) == 0);
        QCOMPARE(raised.rlim_cur, limit.rlim_max);
    }

    // A table grown while the copies' threads share it makes every thread wait for a grace period: it is
    // grown once, at start, to what a paste may hold, and no descriptor stays open for it.
    void descriptorTableIsGrownAtStart() {
        const auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::NoDotAndDotDot | QDir::System)
                .size();
        };
        const qsizetype before = openDescriptors();
        host::raiseDescriptorLimit();
        struct rlimit limit {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        qlonglong tableSize = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("FDSize:"))
                tableSize = line.mid(7).trimmed().toLongLong();
        QVERIFY2(tableSize >= qMin<qlonglong>(static_cast<qlonglong>(limit.rlim_cur), 16384),
                 QByteArray::number(tableSize).constData());
        QCOMPARE(openDescriptors(), before);
    }
};

QTEST_GUILESS_MAIN(TestProcessLimits)
#include "tst_processLimits.moc"
