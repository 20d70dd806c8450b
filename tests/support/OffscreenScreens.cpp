/*
 * Describes a set of screens in a JSON file and points Qt's offscreen platform at it through
 * QT_QPA_PLATFORM. Qt reads the variable when the QGuiApplication is made, so useOffscreenScreens
 * has to run before that, with the folder still in place; screenNamed works only afterwards.
 */
#include "support/OffscreenScreens.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

namespace testing {

bool useOffscreenScreens(const QTemporaryDir& folder, std::initializer_list<ScreenSpec> screens) {
    if (!folder.isValid())
        return false;
    QJsonArray list;
    // Screens stand side by side in device pixels: after one 1920 wide, the next starts at x 1920.
    // A ratio of 1.5 becomes a logical DPI of 144 over a base of 96.
    int left = 0;
    for (const ScreenSpec& screen : screens) {
        // Qt's own high-DPI scaling makes the ratio from the logical DPI, as a desktop's scale does.
        list.append(QJsonObject{{"name", screen.name},
                                {"x", left},
                                {"y", 0},
                                {"width", screen.devicePixels.width()},
                                {"height", screen.devicePixels.height()},
                                {"logicalDpi", 96 * screen.ratio},
                                {"logicalBaseDpi", 96},
                                {"dpr", 1}});
        left += screen.devicePixels.width();
    }
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject{{"screens", list}}).toJson());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
    return true;
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    // qFatal ends the program, so callers never get a null screen.
    qFatal("The offscreen platform has no screen %s", qPrintable(name));
}

} // namespace testing
