#pragma once

#include "host/qt/SystemClock.h"
#include "host/testing/RecordingToolkit.h"
#include "main/frmDravelin.h"
#include "support/TempDrives.h"

#include <memory>

namespace testing {

// A fresh window on temporary drives, shown offscreen, its start-up done.
class FormFixture {
public:
    explicit FormFixture(const QString& letters = QStringLiteral("cde"));
    ~FormFixture();

    TempDrives drives;
    host::RecordingToolkit toolkit;
    host::SystemClock clock;
    std::unique_ptr<frmDravelin> form;
};

} // namespace testing
