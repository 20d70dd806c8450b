#include "host/qt/QtToolkit.h"

#include "host/qt/ProgramEnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace host {

namespace {

// A folder that can never exist: nothing, not even root, can make anything below a device file.
constexpr char kNowhere[] = "/dev/null/dravelin-writes-no-settings";

} // namespace

void prepareApplication() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The program writes nothing but its copies and its folders. Qt's own file dialog reads and writes
    // its history in the settings file "QtProject.conf" and cannot be told not to; with every settings
    // path pointing nowhere it reads nothing and its writing fails quietly.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QString::fromLatin1(kNowhere));
}

QtToolkit::QtToolkit(std::function<QString(const QString&)> toNative)
    : toNative_(std::move(toNative)) {}

void QtToolkit::messageBox(const QString& prompt, MessageIcon icon, const QString& title) {
    // The program's line separator is line feed then carriage return; Qt would show each as a break.
    QString shown = prompt;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon, title,
                    shown, QMessageBox::Ok, dialogParent_);
    // A prompt may name a file, and a name is never markup.
    box.setTextFormat(Qt::PlainText);
    // Qt shows the program's name in place of an empty title; a single blank shows as the empty title
    // the box is meant to have.
    if (title.isEmpty())
        box.setWindowTitle(QStringLiteral(" "));
    box.exec();
}

void QtToolkit::beep() {
    QApplication::beep();
}

void QtToolkit::pumpEvents() {
    QCoreApplication::processEvents();
}

void QtToolkit::waitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtToolkit::wakeWindow() {
    // The main thread's dispatcher woken, nothing posted: no event made on this thread for that one to
    // free, and a wake that comes before the wait is kept, so the wait then returns at once.
    if (QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        dispatcher->wakeUp();
}

void QtToolkit::giveWayToWindow() {
    // A little less than the window's share: on Linux the nice value is the calling thread's own.
    // Nothing else is lost: an idle machine still gives the copy all it can.
    constexpr int politer = 5;
    constexpr int politest = 19;
    ::setpriority(PRIO_PROCESS, 0, std::min(::getpriority(PRIO_PROCESS, 0) + politer, politest));
}

void QtToolkit::showOpenDialog(const QString& initDir) {
    // Qt's own dialog, which has a button to make a new folder.
    QFileDialog dialog(dialogParent_, QString(), toNative_(initDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.exec();
}

void QtToolkit::endProgram() {
    // At once: no further event is handled, nothing is cleaned up. A file copy never runs while an
    // event is handled, so no file is left half-written.
    std::fflush(nullptr);
    // The window leaves the screen now, even where the copy's thread still waits on a drive.
    shutEverySocket();
    std::_Exit(0);
}

} // namespace host
