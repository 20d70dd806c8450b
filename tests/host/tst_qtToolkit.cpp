// The window toolkit on Qt: what its message box shows, and what its open dialog leaves behind.
#include "host/qt/DutchTranslations.h"
#include "host/qt/ProgramEnd.h"
#include "host/qt/QtToolkit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs action, which opens a modal dialog; look sees the dialog once it is up, then the dialog is
// closed the way a person's OK or Cancel would close it. False when no dialog came up.
bool answerModalDialog(const std::function<void()>& action, const std::function<void(QWidget*)>& look) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || seen)
            return;
        seen = true;
        look(dialog);
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Every file and folder below folder, hidden ones too.
QStringList entriesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace

class TestQtToolkit : public QObject {
    Q_OBJECT
public:
    explicit TestQtToolkit(QString home)
        : home_(std::move(home)) {}

private slots:
    // A copy job's thread wakes the window's wait, also when the wake comes before the wait begins; a
    // lost wake would hold the wait until the test's time runs out.
    void wakeFromAnotherThreadEndsTheWait_data() {
        QTest::addColumn<bool>("beforeTheWait");
        QTest::newRow("during the wait") << false;
        QTest::newRow("before the wait") << true;
    }
    void wakeFromAnotherThreadEndsTheWait() {
        QFETCH(bool, beforeTheWait);
        host::QtToolkit toolkit([](const QString& folder) { return folder; });
        QCoreApplication::processEvents();
        std::thread job([&] {
            if (!beforeTheWait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            toolkit.wakeWindow();
        });
        if (beforeTheWait)
            job.join();
        toolkit.waitForEvents();
        if (job.joinable())
            job.join();
    }

    // A copy job's thread gives way to the window's: the window's thread, and the rest of the program,
    // keep their share.
    void jobThreadGivesWayToTheWindow() {
        host::QtToolkit toolkit([](const QString& folder) { return folder; });
        errno = 0;
        const int windowBefore = ::getpriority(PRIO_PROCESS, 0);
        int job = windowBefore;
        std::thread([&] {
            toolkit.giveWayToWindow();
            job = ::getpriority(PRIO_PROCESS, 0);
        }).join();
        QVERIFY(job > windowBefore || windowBefore == 19);
        QCOMPARE(::getpriority(PRIO_PROCESS, 0), windowBefore);
    }

    // At its end the program shuts its connections while it still holds them: the display server hears
    // of the end even while a thread waiting on a hung drive keeps the process. Other descriptors, files
    // and pipes, stay as they are.
    void endShutsTheConnectionsAndLeavesTheRest() {
        int connection[2];
        int pipe[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection), 0);
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(connection[1]);
            host::shutEverySocket();
            if (::write(pipe[1], "x", 1) != 1)
                ::_exit(1);
            // Alive and holding its end of the connection, as a program whose thread hangs, until
            // the test kills it.
            for (;;)
                ::pause();
        }
        ::close(connection[0]);
        ::close(pipe[1]);
        pollfd ended{connection[1], POLLIN, 0};
        const bool heard = ::poll(&ended, 1, 10000) == 1;
        char byte = 0;
        const ssize_t read = heard ? ::read(connection[1], &byte, 1) : -1;
        const ssize_t fromPipe = ::read(pipe[0], &byte, 1);
        const bool childAlive = ::waitpid(child, nullptr, WNOHANG) == 0;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(connection[1]);
        ::close(pipe[0]);
        QVERIFY(heard);
        QCOMPARE(read, ssize_t(0)); // the end of the connection
        QCOMPARE(fromPipe, ssize_t(1));
        QVERIFY(childAlive);
    }

    void messageBoxShowsPromptAsItIs_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name that looks like markup") << "Pad niet gevonden: c:\\<b>x</b>"
                                                     << "Pad niet gevonden: c:\\<b>x</b>";
        QTest::newRow("entity stays as typed") << "a &amp; b.txt"
                                               << "a &amp; b.txt";
        QTest::newRow("line feed and carriage return make one break") << "Fout\n\rHerstel"
                                                                      << "Fout\nHerstel";
    }
    void messageBoxShowsPromptAsItIs() {
        QFETCH(QString, prompt);
        QFETCH(QString, shown);
        host::QtToolkit toolkit([](const QString&) { return QString(); });
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        QVERIFY(answerModalDialog([&] { toolkit.messageBox(prompt, host::MessageIcon::None, QString()); },
                                  [&](QWidget* dialog) {
                                      auto* box = qobject_cast<QMessageBox*>(dialog);
                                      QVERIFY(box != nullptr);
                                      format = box->textFormat();
                                      text = box->text();
                                  }));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(text, shown);
    }

    // The title as the window system gets it. Qt's platform windows replace an empty title by the
    // program's name, so the box without a title must hand over something that shows as nothing.
    void messageBoxTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("title of every box") << "Zelvarin";
        QTest::newRow("empty title of the paste refusal") << "";
    }
    void messageBoxTitle() {
        QFETCH(QString, title);
        host::QtToolkit toolkit([](const QString&) { return QString(); });
        QString shown;
        QVERIFY(answerModalDialog(
            [&] {
                toolkit.messageBox(QStringLiteral("Kopie opdracht geweigerd!"), host::MessageIcon::None,
                                   title);
            },
            [&](QWidget* dialog) { shown = dialog->windowHandle()->title(); }));
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.trimmed(), title);
    }

    // With Qt's Dutch catalogue the open dialog and the message box speak Dutch, as the program does.
    void dialogsSpeakDutch() {
        QTemporaryDir start;
        QVERIFY(start.isValid());
        host::QtToolkit toolkit([&start](const QString&) { return start.path(); });
        QStringList texts;
        QVERIFY(answerModalDialog([&] { toolkit.showOpenDialog(QStringLiteral("c:\\")); },
                                  [&](QWidget* dialog) {
                                      for (const QLabel* label : dialog->findChildren<QLabel*>())
                                          texts.append(label->text());
                                      for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                                          texts.append(button->text());
                                  }));
        QVERIFY2(texts.contains(QStringLiteral("Zoeken in:")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("&Annuleren")) || texts.contains(QStringLiteral("Annuleren")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(!texts.contains(QStringLiteral("Look in:")));
    }

    // Qt's own file dialog keeps a history in the user's settings unless told otherwise; the program
    // writes nothing but its copies and its folders.
    void openDialogLeavesNoSettings() {
        QTemporaryDir start;
        QVERIFY(start.isValid());
        host::QtToolkit toolkit([&start](const QString&) { return start.path(); });
        bool fileDialog = false;
        QVERIFY(answerModalDialog([&] { toolkit.showOpenDialog(QStringLiteral("c:\\")); },
                                  [&](QWidget* dialog) { fileDialog = qobject_cast<QFileDialog*>(dialog); }));
        QVERIFY(fileDialog);
        const QStringList left = entriesBelow(home_);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

private:
    QString home_;
};

int main(int argc, char* argv[]) {
    // A fresh home for the whole run, given before the QApplication exists: Qt takes its settings
    // paths from it once.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    host::prepareApplication();
    QApplication app(argc, argv);
    if (!host::installDutchTranslations(app)) {
        std::fputs("Qt's Dutch translations are missing (Debian package qt6-translations-l10n)\n", stderr);
        return 1;
    }
    TestQtToolkit test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtToolkit.moc"
