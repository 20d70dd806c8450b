/*
 * Takes a paste test from the user's choices to the status text: requestCopy makes the choices,
 * statusAfterPaste runs a PasteDriver to the end, and failureLines gives the lines to compare with
 * the status once lines() has split it.
 */
#include "support/PasteRuns.h"

#include "host/HostError.h"

namespace testing {

QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

QStringList failureLines(int number, const QString& path) {
    QStringList expected{QStringLiteral("Er is een fout opgetreden! Fout: ") + QString::number(number),
                         QStringLiteral("Herstel de fout en begin opnieuw!"), QStringLiteral("FOUT:"),
                         host::errorText(number)};
    // Four lines without a path, five with one.
    if (!path.isEmpty())
        expected.append(path);
    return expected;
}

void requestCopy(frmDravelin& form, const QString& source, int command, const QString& target,
                 const QStringList& checked) {
    chooseSourceFolder(form, source);
    // With an empty list, as for commands 1 and 2, no row is touched.
    checkUpperRows(form, checked);
    chooseCopyCommand(form, command);
    chooseTargetFolder(form, target);
}

QString statusAfterPaste(WindowFixture& fixture, int plakMode) {
    PasteDriver driver(fixture);
    driver.paste(plakMode);
    // Empty when the panel never opened, as after a refused request.
    return driver.closingStatus;
}

void addRoutineRows(const std::function<void(QTestData& row, int command)>& more, const char* suffix) {
    // The empty first element lets commands 1 to 3 serve as indexes directly.
    const char* commands[] = {nullptr, "folder", "tree", "checked files"};
    for (int command : {1, 2, 3}) {
        for (int plakMode : {1, 2}) {
            // The two values go in first, so a test must add its further columns after "command"
            // and "plakMode". Command 2 with mode 1 and no suffix is named "tree, paste 1".
            QTestData& row = QTest::addRow("%s, paste %d%s", commands[command], plakMode, suffix)
                             << command << plakMode;
            if (more)
                more(row, command);
        }
    }
}

} // namespace testing
