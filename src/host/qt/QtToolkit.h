#pragma once

#include "host/Toolkit.h"

#include <functional>

class QWidget;

namespace host {

// Settings that must be made before the QApplication exists. Qt's own event dispatcher, not GLib's:
// the window turns its event loop often while a paste runs, and GLib's dispatcher costs a third more per
// turn. No settings file is read or written, Qt's own included.
void prepareApplication();

// The window toolkit services on Qt.
class QtToolkit : public Toolkit {
public:
    // toNative maps a drive-letter folder to the native folder the open dialog starts in.
    explicit QtToolkit(std::function<QString(const QString&)> toNative);

    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    void messageBox(const QString& prompt, MessageIcon icon, const QString& title) override;
    void beep() override;
    void pumpEvents() override;
    void waitForEvents() override;
    void wakeWindow() override;
    void giveWayToWindow() override;
    void showOpenDialog(const QString& initDir) override;
    void endProgram() override;

private:
    std::function<QString(const QString&)> toNative_;
    QWidget* dialogParent_ = nullptr;
};

} // namespace host
