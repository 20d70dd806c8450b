#include "host/HostError.h"

#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/FileListView.h"
#include "main/frmDravelin.h"
#include "main/modDravelin.h"
#include "panes/texts.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int rightButton = 2;

// Whether the rows of a file list can be checked.
enum class RowCheckBoxes { Shown, None };

// Replaces the view's rows by one row per file of the source: name, length in bytes, date and time.
// A file read fails the fill at its row; the rows before it stay.
void fillFileRows(controls::FileListView& view, controls::FileSource& source, host::FileSystem& fileSystem,
                  RowCheckBoxes checkBoxes) {
    frmDravelin& form = frmDravelin::instance();
    form.PathWithBackslash = source.path();
    modDravelin::MakePathWithBackslashSub();
    const QString folder = form.PathWithBackslash;

    view.clear();
    view.setCheckBoxes(checkBoxes == RowCheckBoxes::Shown);
    view.setTimeText([](qint64 time) { return panes::fileTimeText(time); });
    const int count = source.listCount();
    std::vector<controls::FileRow> rows;
    rows.reserve(static_cast<size_t>(count));
    try {
        for (int k = 0; k < count; ++k) {
            controls::FileRow row;
            row.name = source.list(k);
            const QString full = folder + row.name;
            row.length = fileSystem.fileLength(full);
            row.time = fileSystem.fileTime(full);
            rows.push_back(std::move(row));
        }
    } catch (...) {
        // A file that cannot be read ends the fill, with the rows before it shown.
        view.setRows(std::move(rows));
        throw;
    }
    view.setRows(std::move(rows));
}

// The lower file source's settings: every attribute, every name.
void applyLowerSwitches(controls::FileSource& source) {
    source.setSwitches(controls::FileSwitches::all());
    source.setPattern(QStringLiteral("*.*"));
}

} // namespace

// Makes the folder highlighted in dirUp the source, read with these switches and the typed pattern at
// the next look at the upper file source; gives the folder. Shared by the right button and the search.
QString frmDravelin::chooseHighlightedSource(const controls::FileSwitches& switches) {
    QString p = dirUp->list(dirUp->listIndex());
    BronDirectorie = p;
    filUp.setPath(p);
    filUp.setSwitches(switches);
    filUp.setPattern(txtExtensieUp->text());
    filUp.refresh();
    return p;
}

// The right button chooses the folder highlighted in dirUp as the source and lists its files; the left
// button browses, which is the folder list's own.
void frmDravelin::dirUp_MouseDown(int Button, int, int, int) {
    if (Button != rightButton)
        return;
    beepOnHostError([this] {
        // Every attribute: the check boxes of the filter act only through the search.
        const QString p = chooseHighlightedSource(controls::FileSwitches::all());
        // Read now: a folder that exists but cannot be listed must leave the label and the list as
        // they were, not name a folder whose files the list does not show.
        filUp.listCount();
        lblPathUp->setText(pathLabelText(p));
        FillFilesUpSub();
    });
}

// The right button chooses the folder highlighted in dirDown as the target and lists its files.
void frmDravelin::dirDown_MouseDown(int Button, int, int, int) {
    if (Button != rightButton)
        return;
    beepOnHostError([this] {
        const QString p = dirDown->list(dirDown->listIndex());
        DoelDirectorie = p;
        filDown.setPath(p);
        applyLowerSwitches(filDown);
        filDown.listCount(); // read now, as in the upper pane
        lblPathDown->setText(pathLabelText(p));
        FillFilesDownSub();
    });
}

// Re-reads the target folder into the lower file source; the list view shows it at its next fill.
void frmDravelin::lblPathDown_Click() {
    if (DoelDirectorie.isEmpty())
        return;
    toolkit_.beep();
    applyLowerSwitches(filDown);
    try {
        filDown.listCount(); // the reading itself
    } catch (const host::HostError&) {
        // A target folder that has gone: the beep above is all the user hears of it.
    }
}

void frmDravelin::cmdMapNew_Click() {
    // The dialog's answer is not used: the folder list shows a new folder when it is next read.
    comdialNewMap.InitDir = DoelDirectorie.isEmpty() ? QStringLiteral("C:\\") : DoelDirectorie;
    comdialNewMap.ShowOpen();
}

void frmDravelin::FillFilesUpSub() {
    fillFileRows(*lvwFilesUp, filUp, fileSystem_, RowCheckBoxes::Shown);
}

void frmDravelin::FillFilesDownSub() {
    fillFileRows(*lvwFilesDown, filDown, fileSystem_, RowCheckBoxes::None);
}
