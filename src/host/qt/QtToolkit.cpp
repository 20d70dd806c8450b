#include "host/qt/QtToolkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace host {

void prepareApplication() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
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
    std::_Exit(0);
}

} // namespace host
