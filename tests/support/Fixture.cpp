#include "support/Fixture.h"

#include <QTest>

namespace testing {

FormFixture::FormFixture(const QString& letters)
    : drives(letters)
    , form(std::make_unique<frmDravelin>(drives.fs, toolkit, clock)) {
    form->show();
    QTest::qWait(0);
    form->Form_Activate(); // runs once; a no-op when showing the window already ran it
}

FormFixture::~FormFixture() = default;

} // namespace testing
