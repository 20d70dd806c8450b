#pragma once

// What the paste tests share: the request a person makes before pasting, the six paste routines as
// rows of a table, and the status texts a run ends with.

#include "support/PasteDriver.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace testing {

// The status of a run that copied everything.
inline const QString copySucceeded = QStringLiteral("De kopieopdracht is uitgevoerd!");

// The lines of a status text.
QStringList lines(const QString& text);
// The status of a run that failed with number; the errors that concern one file or folder name it on
// a last line of their own.
QStringList failureLines(int number, const QString& path = {});

// Source folder, copy command (with the rows to check for command 3) and target folder, chosen as a
// person chooses them.
void requestCopy(frmDravelin& form, const QString& source, int command, const QString& target,
                 const QStringList& checked = {});
template <typename... Doubles>
void requestCopy(BasicWindowFixture<Doubles...>& fixture, const QString& source, int command,
                 const QString& target, const QStringList& checked = {}) {
    requestCopy(*fixture.form, source, command, target, checked);
}

// Pastes with paste mode plakMode, pressing Start and then End as a person does; the status the panel
// closed on.
QString statusAfterPaste(WindowFixture& fixture, int plakMode);

// One row for each of the six paste routines, in the columns "command" and "plakMode" that the test
// has added: copy command 1 (the folder), 2 (the tree) or 3 (the checked files), each with paste mode
// 1 (replacing) and 2 (only where needed). more adds the values of the row's further columns; suffix
// ends the row's name.
void addRoutineRows(const std::function<void(QTestData& row, int command)>& more = {},
                    const char* suffix = "");

} // namespace testing
