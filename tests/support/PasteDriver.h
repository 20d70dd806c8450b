#pragma once

#include "support/WindowFixture.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;

namespace testing {

// The state of the paste panel as its buttons show it.
enum class PanelState { Closed, Scanning, Ready, Running, Finished, ScanFailed, Unknown };
QString stateName(PanelState state);
// The state by name in the message of a failed QCOMPARE.
char* toString(const PanelState& state);

// What the panel showed in one state: the status text and which buttons could be pressed.
struct PanelView {
    PanelState state = PanelState::Closed;
    QString status;
    bool start = false;
    bool stop = false;
    bool end = false;
    bool excludeDirs = false;
};

// What the panel of the window shows now.
PanelView lookAt(const frmDravelin& form);

// Lets the user act on a window: chooses folders and commands the way a person does.
void chooseSourceFolder(frmDravelin& form, const QString& folder); // right press on dirUp
void chooseTargetFolder(frmDravelin& form, const QString& folder); // right press on dirDown
void chooseCopyCommand(frmDravelin& form, int index);              // "Kopiëer" entry 1 to 3
void checkUpperRows(frmDravelin& form, const QStringList& names);  // check marks in lvwFilesUp
// The same steps on a fixture's window, whatever doubles it runs on.
template <typename... Doubles>
void chooseSourceFolder(BasicWindowFixture<Doubles...>& fixture, const QString& folder) {
    chooseSourceFolder(*fixture.form, folder);
}
template <typename... Doubles>
void chooseTargetFolder(BasicWindowFixture<Doubles...>& fixture, const QString& folder) {
    chooseTargetFolder(*fixture.form, folder);
}
template <typename... Doubles> void chooseCopyCommand(BasicWindowFixture<Doubles...>& fixture, int index) {
    chooseCopyCommand(*fixture.form, index);
}
template <typename... Doubles>
void checkUpperRows(BasicWindowFixture<Doubles...>& fixture, const QStringList& names) {
    checkUpperRows(*fixture.form, names);
}
void clickButton(QWidget* button);
// A click of the left button put in the event queue, as a person's click arrives while the window is
// busy: it takes effect when the window next handles its events. At the widget's centre, or at place.
void postClick(QWidget* widget);
void postClick(QWidget* widget, QPoint place);
// The menu entry chosen through the event queue.
void postTrigger(QAction* action);

// Drives the paste panel from inside its waits, as a person at the window would: once the panel is
// ready it clicks Start (or End), once the run has finished it clicks End. Records every state the
// panel went through, with its status text and buttons.
class PasteDriver {
public:
    template <typename... Doubles>
    explicit PasteDriver(BasicWindowFixture<Doubles...>& fixture)
        : PasteDriver(*fixture.form, fixture.toolkit) {}
    PasteDriver(frmDravelin& form, host::RecordingToolkit& toolkit);
    ~PasteDriver();
    PasteDriver(const PasteDriver&) = delete;
    PasteDriver& operator=(const PasteDriver&) = delete;

    // Press End instead of Start in the Ready state.
    bool endWhenReady = false;
    // Runs once in the Ready state, before Start or End is clicked (marks in the exclusion list...).
    std::function<void()> whenReady;
    // Runs at every pump while the source tree is scanned.
    std::function<void()> whileScanning;
    // Runs at every pump while the copy runs.
    std::function<void()> whileRunning;
    // Runs once when the run has finished, before End is clicked.
    std::function<void()> whenFinished;

    // Picks the "Plakken" entry 1 or 2 and returns when the command returns: after End, or at once
    // when the request is refused.
    void paste(int plakMode);

    // The states seen, in order, each once per stay.
    QList<PanelView> views;
    QList<PanelState> states() const;
    // The view of the first stay in a state; a Closed view when the state was never seen.
    PanelView view(PanelState state) const;
    // The status text when the panel closed.
    QString closingStatus;
    // Whether the paste menu could be used while the panel was open (it must not).
    bool pasteMenuEnabledWhileOpen = false;

private:
    void onPump();

    frmDravelin& form_;
    host::RecordingToolkit& toolkit_;
    bool readyHandled_ = false;
    bool endClicked_ = false;
    int pumpsInState_ = 0;
};

} // namespace testing
