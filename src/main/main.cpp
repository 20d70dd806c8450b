#include "host/linux/LinuxFileSystem.h"
#include "host/qt/QtToolkit.h"
#include "main/frmDravelin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    host::LinuxFileSystem fileSystem(host::mountedDrives());
    host::QtToolkit toolkit(
        [&fileSystem](const QString& folder) { return fileSystem.nativePathForDialog(folder); });
    frmDravelin window(fileSystem, toolkit);
    toolkit.setDialogParent(&window);
    window.showMaximized();
    return app.exec();
}
