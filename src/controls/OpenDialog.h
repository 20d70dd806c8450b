#pragma once

#include <QString>

namespace host {
class Toolkit;
}

namespace controls {

// The hidden open dialog: the folder it opens in, and the modal dialog itself.
class OpenDialog {
public:
    explicit OpenDialog(host::Toolkit& toolkit)
        : toolkit_(toolkit) {}
    QString InitDir;
    void ShowOpen();

private:
    host::Toolkit& toolkit_;
};

} // namespace controls
