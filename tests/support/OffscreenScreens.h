#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

class QScreen;

namespace testing {

// A screen of the offscreen platform: its size in device pixels and its pixel ratio (2: every
// device-independent pixel is two device pixels each way, as on a 4K screen at a scale of 2).
struct ScreenSpec {
    const char* name;
    QSize devicePixels;
    int ratio = 1;
};

// Gives the offscreen platform these screens, side by side in the order given; the platform takes the
// one whose name sorts first as the primary screen. To be called before the QApplication exists; the
// folder keeps the platform's configuration.
bool useOffscreenScreens(const QTemporaryDir& folder, std::initializer_list<ScreenSpec> screens);

// The platform's screen of that name; the test fails when there is none.
QScreen* screenNamed(const QString& name);

} // namespace testing
