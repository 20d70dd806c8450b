#pragma once

#include "host/qt/SystemClock.h"
#include "host/testing/RecordingDesktop.h"
#include "host/testing/RecordingToolkit.h"
#include "host/testing/ScriptedFileSystem.h"
#include "main/frmDravelin.h"
#include "support/TempDrives.h"

#include <QString>

#include <memory>

namespace testing {

// When the window is made: at once, or when the test calls start() after preparing the file system
// (failing folders, fixed drive figures) that the start-up already reads.
enum class Start { AtOnce, WhenCalled };

// Makes the window on these services, shows it offscreen and runs its start-up.
std::unique_ptr<frmDravelin> startWindow(host::FileSystem& fileSystem, host::Toolkit& toolkit,
                                         host::Clock& clock, host::Desktop& desktop);

// A fresh window on temporary drives. Its file system wraps the drives' real one; a test that needs
// more of a service than the recorders offer puts in a double of its own making.
template <typename FileSystemDouble = host::ScriptedFileSystem,
          typename ToolkitDouble = host::RecordingToolkit, typename ClockDouble = host::SystemClock,
          typename DesktopDouble = host::RecordingDesktop>
class BasicWindowFixture {
public:
    explicit BasicWindowFixture(const QString& letters = QStringLiteral("cde"), Start when = Start::AtOnce)
        : drives(letters) {
        if (when == Start::AtOnce)
            start();
    }
    explicit BasicWindowFixture(Start when)
        : BasicWindowFixture(QStringLiteral("cde"), when) {}

    void start() { form = startWindow(fs, toolkit, clock, desktop); }

    TempDrives drives; // first: the file system wraps its real one
    FileSystemDouble fs{drives.real};
    ToolkitDouble toolkit;
    ClockDouble clock;
    DesktopDouble desktop;
    std::unique_ptr<frmDravelin> form; // last: it uses every service above
};

using WindowFixture = BasicWindowFixture<>;

} // namespace testing
