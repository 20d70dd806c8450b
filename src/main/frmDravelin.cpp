/*
 * Builds the program's one window and ties its controls to the procedures that serve them. The
 * constructor hands the host services to the hidden controls and the copy engine, makes the
 * widgets, connects their signals and prepares a timer for another look at the drives. The first
 * showing then queues the start-up sequence, which runs from the event loop and not inside the
 * constructor. Code outside the class reaches the window through a file-wide pointer that the
 * constructor sets and the destructor clears.
 */
#include "main/frmDravelin.h"

#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/ListBox.h"
#include "host/HostError.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace {
// Not owned: it points at the window constructed last, and is null before the first one and after
// that one is destroyed.
frmDravelin* theWindow = nullptr;
// How soon the window looks again at drives that changed while it could not follow them.
constexpr int drivesRetryIntervalMs = 200;
} // namespace

frmDravelin::frmDravelin(host::FileSystem& fileSystem, host::Toolkit& toolkit, host::Clock& clock,
                         host::Desktop& desktop, QWidget* parent)
    : QMainWindow(parent)
    , drvUp(fileSystem)
    , drvDown(fileSystem)
    , filUp(fileSystem, controls::FileSwitches::all())
    , filDown(fileSystem)
    , comdialNewMap(toolkit)
    , fileSystem_(fileSystem)
    , toolkit_(toolkit)
    , clock_(clock)
    , desktop_(desktop)
    , copyEngine_(fileSystem, clock) {
    theWindow = this;
    // The benchmarks and tests compare how many copies are made at once; the program keeps its default.
    if (const int threads = qEnvironmentVariableIntValue("DRAVELIN_COPY_THREADS"); threads > 0)
        copyEngine_.setCopyThreads(threads);
    // The controls are null pointers until buildWindow has made them, so it must run before
    // connectEvents, which uses them as signal senders.
    buildWindow();
    connectEvents();
    drivesRetry_ = new QTimer(this);
    // Each start gives one look; a further look needs the timer started again.
    drivesRetry_->setSingleShot(true);
    drivesRetry_->setInterval(drivesRetryIntervalMs);
    connect(drivesRetry_, &QTimer::timeout, this, &frmDravelin::drivesMayHaveChanged);
}

// A positive DRAVELIN_COPY_THREADS wins over the processor count: with 8 set, the constructor's 8
// threads stay whatever processors is. Unset, zero or text that is no number reads as 0 or less,
// and the count then comes from processors.
void frmDravelin::keepCopyThreadsWithin(int processors) {
    if (qEnvironmentVariableIntValue("DRAVELIN_COPY_THREADS") <= 0)
        copyEngine_.setCopyThreads(engine::CopyPool::threadsFor(processors));
}

frmDravelin::~frmDravelin() {
    fileSystem_.watchDrives({});
    // A window constructed later has taken the pointer over, and destroying the older one must not
    // clear it.
    if (theWindow == this)
        theWindow = nullptr;
}

// A window must exist at the call, as the pointer is dereferenced without a check.
frmDravelin& frmDravelin::instance() {
    return *theWindow;
}

void frmDravelin::connectEvents() {
    // Menus
    connect(mnuExitItem, &QAction::triggered, this, &frmDravelin::mnuExitItem_Click);
    // Place 0 of both menu arrays stays unconnected, since the entries count from 1; i is captured
    // by value, so each action keeps its own number.
    for (int i = 1; i <= 3; ++i)
        connect(mnuCopyUpIndexItem[i], &QAction::triggered, this, [this, i] { mnuCopyUpIndexItem_Click(i); });
    for (int i = 1; i <= 2; ++i)
        connect(mnuPlakIndexItem[i], &QAction::triggered, this, [this, i] { mnuPlakIndexItem_Click(i); });
    connect(mnuHelpItem, &QAction::triggered, this, &frmDravelin::mnuHelpItem_Click);

    // Drives
    connect(lstDrivesUp, &controls::DriveListBox::clicked, this, &frmDravelin::lstDrivesUp_Click);
    connect(lstDrivesDown, &controls::DriveListBox::clicked, this, &frmDravelin::lstDrivesDown_Click);

    // Folders and file lists
    connect(dirUp, &controls::DirListBox::mouseDown, this, &frmDravelin::dirUp_MouseDown);
    connect(dirDown, &controls::DirListBox::mouseDown, this, &frmDravelin::dirDown_MouseDown);
    connect(lblPathDown, &controls::ClickLabel::clicked, this, &frmDravelin::lblPathDown_Click);
    connect(cmdMapNew, &QPushButton::clicked, this, &frmDravelin::cmdMapNew_Click);

    // Upper filter
    connect(cmdZoekUp, &QPushButton::clicked, this, &frmDravelin::cmdZoekUp_Click);
    for (int i = 0; i < 5; ++i) {
        connect(cmdFileBoxUp[i], &QPushButton::clicked, this, [this, i] { cmdFileBoxUp_Click(i); });
        // QCheckBox emits clicked for a click but not for setChecked, so code can set a box
        // without running this handler.
        connect(chkFileBoxUp[i], &QCheckBox::clicked, this, [this, i] { chkFileBoxUp_Click(i); });
    }
    connect(cmdSelectAllUp, &QPushButton::clicked, this, &frmDravelin::cmdSelectAllUp_Click);
    connect(cmdUnSelectAllUp, &QPushButton::clicked, this, &frmDravelin::cmdUnSelectAllUp_Click);

    // Paste panel
    connect(cmdPlakStart, &QPushButton::clicked, this, &frmDravelin::cmdPlakStart_Click);
    connect(cmdPlakStop, &QPushButton::clicked, this, &frmDravelin::cmdPlakStop_Click);
    connect(cmdPlakEnd, &QPushButton::clicked, this, &frmDravelin::cmdPlakEnd_Click);
    connect(cmdExcludeDirs, &QPushButton::clicked, this, &frmDravelin::cmdExcludeDirs_Click);

    // Exclusion list
    connect(lstFindAllMaps, &controls::ListBox::entryClicked, this, &frmDravelin::lstFindAllMaps_Click);
    connect(lstFindAllMaps, &controls::ListBox::mouseDown, this, &frmDravelin::lstFindAllMaps_MouseDown);
    connect(cmdPlakWisSelected, &QPushButton::clicked, this, &frmDravelin::cmdPlakWisSelected_Click);
}

// What work did before the error stays done, and an exception of another type passes through to
// the caller.
void frmDravelin::beepOnHostError(const std::function<void()>& work) {
    try {
        work();
    } catch (const host::HostError&) {
        toolkit_.beep();
    }
}

// Once activated_ is set, showing the window again does only what the base class does.
void frmDravelin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Queued, so that the window is on the screen before the start-up fills it and shows any message.
    if (!activated_)
        QTimer::singleShot(0, this, &frmDravelin::Form_Activate);
}

// An empty path gives a single blank.
QString pathLabelText(const QString& path) {
    return QStringLiteral(" ") + path;
}
