/*
 * Works the paste panel from inside the toolkit's pump callback and records what it showed.
 * paste() installs onPump and triggers the menu entry; at each pump lookAt derives the panel's
 * state from its buttons, and onPump stores a view when the state has changed, runs the test's
 * callbacks and clicks the button that moves the panel on. The free functions make the choices
 * that come before a paste. The flags for clicks already made are not reset, so each paste that
 * opens the panel needs a new driver.
 */
#include "support/PasteDriver.h"

#include "controls/DirListBox.h"
#include "controls/FileListView.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace testing {

QString stateName(PanelState state) {
    switch (state) {
    case PanelState::Closed:
        return QStringLiteral("Closed");
    case PanelState::Scanning:
        return QStringLiteral("Scanning");
    case PanelState::Ready:
        return QStringLiteral("Ready");
    case PanelState::Running:
        return QStringLiteral("Running");
    case PanelState::Finished:
        return QStringLiteral("Finished");
    case PanelState::ScanFailed:
        return QStringLiteral("ScanFailed");
    case PanelState::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

char* toString(const PanelState& state) {
    // The byte array dies with this statement, so the text is copied to the heap; QTest frees it
    // with delete[].
    return qstrdup(stateName(state).toUtf8().constData());
}

namespace {

void rightPressOn(controls::DirListBox* list, const QString& folder) {
    list->setPath(folder); // the folder becomes current and highlighted
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->viewport()->rect().center());
}

} // namespace

void chooseSourceFolder(frmDravelin& form, const QString& folder) {
    rightPressOn(form.dirUp, folder);
}

void chooseTargetFolder(frmDravelin& form, const QString& folder) {
    rightPressOn(form.dirDown, folder);
}

void chooseCopyCommand(frmDravelin& form, int index) {
    // index goes into the array unshifted, so entry 1 of the menu is element 1.
    form.mnuCopyUpIndexItem[static_cast<std::size_t>(index)]->trigger();
}

// Only adds marks: other rows keep the mark they have, and a name without a row is passed over
// silently.
void checkUpperRows(frmDravelin& form, const QStringList& names) {
    controls::FileListView* view = form.lvwFilesUp;
    for (int row = 0; row < view->rowCount(); ++row)
        if (names.contains(view->text(row, 0)))
            view->setChecked(row, true);
}

void clickButton(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void postClick(QWidget* widget) {
    postClick(widget, widget->rect().center());
}

void postClick(QWidget* widget, QPoint place) {
    const QPointF local(place);
    const QPointF global(widget->mapToGlobal(place));
    // The event queue takes ownership of posted events and deletes them, so they must come from
    // new. The release names the left button as its cause but reports no button as still held.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void postTrigger(QAction* action) {
    // Queued, so this returns at once and the action triggers when its thread next handles events.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

PasteDriver::PasteDriver(frmDravelin& form, host::RecordingToolkit& toolkit)
    : form_(form)
    , toolkit_(toolkit) {}

// paste() removes the hook itself when it returns normally. This covers a command that ends in an
// exception, after which the toolkit would still hold a pointer to this driver.
PasteDriver::~PasteDriver() {
    toolkit_.onPump = nullptr;
}

PanelView lookAt(const frmDravelin& form) {
    PanelView view;
    // A hidden panel gives the default view: Closed, no status text, all buttons off.
    if (!form.fraPlak->isVisible())
        return view;
    view.status = form.txtPlakStatus->toPlainText();
    view.start = form.cmdPlakStart->isEnabled();
    view.stop = form.cmdPlakStop->isEnabled();
    view.end = form.cmdPlakEnd->isEnabled();
    view.excludeDirs = form.cmdExcludeDirs->isEnabled();
    const bool s = view.start, p = view.stop, e = view.end, x = view.excludeDirs;
    // Stop is on only in Running; Finished and ScanFailed differ only in the exclusion button. A
    // combination outside the list, such as Start and Stop both on, gives Unknown.
    if (!s && !p && !e && !x)
        view.state = PanelState::Scanning;
    else if (s && !p && e && x)
        view.state = PanelState::Ready;
    else if (!s && p && !e && x)
        view.state = PanelState::Running;
    else if (!s && !p && e && x)
        view.state = PanelState::Finished;
    else if (!s && !p && e && !x)
        view.state = PanelState::ScanFailed;
    else
        view.state = PanelState::Unknown;
    return view;
}

void PasteDriver::onPump() {
    const PanelView now = lookAt(form_);
    // Only a change of state adds a view, so its status text is the one at the first pump of the
    // stay. Pumps that see Scanning, Scanning, Ready leave two views.
    if (views.isEmpty() || views.last().state != now.state) {
        views.append(now);
        pumpsInState_ = 0;
    } else {
        ++pumpsInState_;
    }
    if (now.state != PanelState::Closed && form_.mnuPlakItem->isEnabled())
        pasteMenuEnabledWhileOpen = true;

    switch (now.state) {
    case PanelState::Ready:
        if (!readyHandled_) {
            // Set before the callback and the click, as either may pump again and re-enter this
            // method, which would then click a second time.
            readyHandled_ = true;
            if (whenReady)
                whenReady();
            // Taken from the view read at the start of this pump, so changes made by whenReady do
            // not show in it.
            if (endWhenReady)
                closingStatus = now.status;
            clickButton(endWhenReady ? static_cast<QWidget*>(form_.cmdPlakEnd)
                                     : static_cast<QWidget*>(form_.cmdPlakStart));
        }
        break;
    case PanelState::Scanning:
        if (whileScanning)
            whileScanning();
        break;
    case PanelState::Running:
        if (whileRunning)
            whileRunning();
        break;
    case PanelState::Finished:
    case PanelState::ScanFailed:
        // A failed scan ends like a finished run, with End as the only way out, so whenFinished
        // runs for it too.
        if (!endClicked_) {
            endClicked_ = true;
            closingStatus = now.status;
            if (whenFinished)
                whenFinished();
            clickButton(form_.cmdPlakEnd);
        }
        break;
    default:
        break;
    }
    // A panel that waits on and on for a click that was made is a fault, not a slow test.
    const bool waiting = now.state == PanelState::Ready || now.state == PanelState::Finished ||
                         now.state == PanelState::ScanFailed || now.state == PanelState::Unknown;
    // Scanning and Running are left out, since their length depends on the work. The count is 0 at
    // the first pump of a stay, so the 10002nd pump in one state ends the whole test process.
    if (waiting && pumpsInState_ > 10000)
        qFatal("the paste panel does not leave the state %s", qPrintable(stateName(now.state)));
}

void PasteDriver::paste(int plakMode) {
    // trigger() runs the command before it returns, so the hook is needed just for that call. A
    // request refused without a pump leaves views empty.
    toolkit_.onPump = [this] { onPump(); };
    form_.mnuPlakIndexItem[static_cast<std::size_t>(plakMode)]->trigger();
    toolkit_.onPump = nullptr;
}

// A state the panel came back to appears once for each stay.
QList<PanelState> PasteDriver::states() const {
    QList<PanelState> seen;
    for (const PanelView& v : views)
        seen.append(v.state);
    return seen;
}

PanelView PasteDriver::view(PanelState state) const {
    for (const PanelView& v : views)
        if (v.state == state)
            return v;
    return {};
}

} // namespace testing
