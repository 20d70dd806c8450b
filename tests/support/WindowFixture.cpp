#include "support/WindowFixture.h"

#include <QTest>

namespace testing {

std::unique_ptr<frmDravelin> startWindow(host::FileSystem& fileSystem, host::Toolkit& toolkit,
                                         host::Clock& clock, host::Desktop& desktop) {
    auto form = std::make_unique<frmDravelin>(fileSystem, toolkit, clock, desktop);
    form->show();
    QTest::qWait(0);
    form->Form_Activate(); // runs once; a no-op when showing the window already ran it
    return form;
}

} // namespace testing
