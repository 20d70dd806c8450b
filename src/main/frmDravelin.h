#pragma once

#include "controls/DriveList.h"
#include "controls/FileSource.h"
#include "controls/OpenDialog.h"
#include "engine/CopyEngine.h"
#include "engine/CopyJob.h"
#include "host/Clock.h"
#include "host/Desktop.h"
#include "host/FileSystem.h"
#include "host/Toolkit.h"
#include "main/DravelinState.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace controls {
class ClickLabel;
class DirListBox;
class DriveListBox;
class FileListView;
class ListBox;
class ScaledStyle;
} // namespace controls

namespace layout {
struct Control;
} // namespace layout

// The program's only window: every control, the shared state and almost every procedure.
// Its member functions live in the files of the subsystems they belong to:
//   src/main/   construction and places (the status box's too), start-up, Exit, Help,
//               DisableEnableFormSub
//   src/panes/  drives.cpp, folders_and_files.cpp, filter.cpp
//   src/copy/   copy_command.cpp, paste_run.cpp, paste_on_desktop.cpp, job_panel.cpp,
//               file_copy_step.cpp, copy_with_engine.cpp, exclusion_list.cpp, target_problems.cpp
// What a paste does with files is the copy engine's (src/engine/), on a copy job's thread; the window's
// copy procedures build its request, show what it reports and pass on what the user asks.
class frmDravelin : public QMainWindow, public DravelinPublicState, private DravelinPrivateState {
    Q_OBJECT
public:
    frmDravelin(host::FileSystem& fileSystem, host::Toolkit& toolkit, host::Clock& clock,
                host::Desktop& desktop, QWidget* parent = nullptr);
    ~frmDravelin() override;

    // The one window; modDravelin reaches the public members through it.
    static frmDravelin& instance();

    // A paste copies with as many threads as the machine lets the program keep processors busy (at least
    // four, as copies wait as much as they run), unless the environment sets their number
    // (DRAVELIN_COPY_THREADS, for benchmarks and tests).
    void keepCopyThreadsWithin(int processors);

    // The state private to the window, for tests to look at.
    const DravelinPrivateState& privateState() const { return *this; }
    // The folders of the tree below source, listed on a job's thread while the window answers, as
    // modDravelin's scan of the source tree asks for them. Raises the error that ended the scan.
    QStringList scanTreeBesideTheWindow(const QString& source);
    // Lets tests set the flags that only the start-up and the paste run write.
    friend struct WindowTestAccess;

    // --- Main window (src/main) ---
    void Form_Activate(); // the start-up sequence; runs once, when the window is first shown
    void mnuExitItem_Click();
    void mnuHelpItem_Click();
    void DisableEnableFormSub();

    // --- Drives (src/panes/drives.cpp) ---
    void lstDrivesUp_Click();
    void lstDrivesDown_Click();
    void ShowDiskSpaceSub();
    // The drive lists follow the machine's mounts while the program runs.
    void drivesMayHaveChanged();
    void followMountedDrives();

    // --- Folders and file lists (src/panes/folders_and_files.cpp) ---
    void dirUp_MouseDown(int Button, int Shift, int X, int Y);
    void dirDown_MouseDown(int Button, int Shift, int X, int Y);
    void lblPathDown_Click();
    void cmdMapNew_Click();
    void FillFilesUpSub();
    void FillFilesDownSub();

    // --- Upper filter (src/panes/filter.cpp) ---
    void cmdZoekUp_Click();
    void cmdFileBoxUp_Click(int Index);
    void chkFileBoxUp_Click(int Index);
    void cmdSelectAllUp_Click();
    void cmdUnSelectAllUp_Click();
    void FilterFilesUpSub();

    // --- Copy command (src/copy/copy_command.cpp) ---
    void mnuCopyUpIndexItem_Click(int Index);

    // --- Paste command and run (src/copy/paste_run.cpp) ---
    void mnuPlakIndexItem_Click(int Index);
    void cmdPlakStart_Click();
    void cmdPlakStop_Click();
    void cmdPlakEnd_Click();

    // --- File copy step (src/copy/file_copy_step.cpp) ---
    void CopyFileSub(const QString& SourceFile, const QString& TargetFile, const QString& SourceFolder,
                     const QString& TargetFolder);
    void ShowCopyInfoSub(const QString& SourceFolder, const QString& TargetFolder);

    // --- Folder and selected-file copies (src/copy/copy_with_engine.cpp) ---
    void CopyMapSub();
    void CopyMapIndienNodigSub();
    void CopySelectedFilesSub();
    void CopySelectedFilesIndienNodigSub();

    // --- Exclusion list (src/copy/exclusion_list.cpp) ---
    void cmdExcludeDirs_Click();
    void lstFindAllMaps_Click();
    void lstFindAllMaps_MouseDown(int Button, int Shift, int X, int Y);
    void cmdPlakWisSelected_Click();

    // --- Tree copy (src/copy/copy_with_engine.cpp) ---
    void CopyMapsAndSubMapsSub();
    void CopyMapAndSubmapsIndienNodigSub();

    // --- Controls, each made and set from its row of the layout (main/layout.cpp); each widget's
    // objectName is its name here ("cmdFileBoxUp_0" for an array member) ---
    // Upper pane
    QGroupBox* fraUp = nullptr;
    std::array<QLabel*, 2> Label2{}; // "Sations"
    controls::DriveListBox* lstDrivesUp = nullptr;
    QGroupBox* fraFilUp = nullptr;
    QLabel* lblDiskSpaceFreeUp = nullptr;
    QLabel* lblDiskSpaceTotalUp = nullptr;
    std::array<QLabel*, 2> Label3{}; // " Pad"
    QLabel* lblPathUp = nullptr;
    controls::DirListBox* dirUp = nullptr;
    controls::FileListView* lvwFilesUp = nullptr;
    // Upper filter
    QLabel* Label5 = nullptr;
    QLineEdit* txtExtensieUp = nullptr;
    QPushButton* cmdZoekUp = nullptr;
    std::array<QPushButton*, 5> cmdFileBoxUp{};
    std::array<QCheckBox*, 5> chkFileBoxUp{};
    QPushButton* cmdSelectAllUp = nullptr;
    QPushButton* cmdUnSelectAllUp = nullptr;
    // Lower pane
    QGroupBox* fraDown = nullptr;
    controls::DriveListBox* lstDrivesDown = nullptr;
    QLabel* lblDiskSpaceTotalDown = nullptr;
    QLabel* lblDiskSpaceFreeDown = nullptr;
    QPushButton* cmdMapNew = nullptr;
    controls::ClickLabel* lblPathDown = nullptr;
    controls::DirListBox* dirDown = nullptr;
    controls::FileListView* lvwFilesDown = nullptr;
    // Exclusion list
    QGroupBox* fraMapsAndSubMaps = nullptr;
    controls::ListBox* lstFindAllMaps = nullptr;
    QPlainTextEdit* txtPlakSelectedMap = nullptr;
    QPushButton* cmdPlakWisSelected = nullptr;
    // Paste panel
    QGroupBox* fraPlak = nullptr;
    QLabel* lblPlakOnder = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtBronPad = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtDoelPad = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label12 = nullptr;
    QProgressBar* pgbPlakDirs = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label13 = nullptr;
    QProgressBar* pgbPlakFiles = nullptr;
    QLabel* lblFilesCopied = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblBronMap = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* lblDoelMap = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* lblBytesMax = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* lblBytesUsed = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* lblBytesFree = nullptr;
    std::array<QLabel*, 2> Label1{};      // "Kopie", "Plak"
    std::array<QLabel*, 2> lblOpdracht{}; // captions of the chosen copy and paste commands
    QLabel* Label9 = nullptr;
    QPlainTextEdit* txtPlakStatus = nullptr;
    QPushButton* cmdPlakStart = nullptr;
    QPushButton* cmdPlakStop = nullptr;
    QPushButton* cmdPlakEnd = nullptr;
    QPushButton* cmdExcludeDirs = nullptr;
    // Menus; the arrays are indexed from 1 as the menu entries are numbered
    QMenu* mnuMenuItem = nullptr;
    QAction* mnuExitItem = nullptr;
    QMenu* mnuCopyItem = nullptr;
    std::array<QAction*, 4> mnuCopyUpIndexItem{};
    QMenu* mnuPlakItem = nullptr;
    std::array<QAction*, 3> mnuPlakIndexItem{};
    QAction* mnuHelpItem = nullptr;

    // Hidden controls: host services with no face of their own
    controls::DriveList drvUp;
    controls::DriveList drvDown;
    controls::FileSource filUp;
    controls::FileSource filDown;
    controls::OpenDialog comdialNewMap;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void placeControls();
    // Grows the status box until the whole status shows, as far as the window has room below the
    // exclusion list, and shrinks it back; the buttons under it move with it.
    void fitStatusBox();
    void connectEvents();
    void ChangeDriveUpSub();
    void ChangeDriveDownSub();
    // What the start-up needs of the drive panes (src/panes/drives.cpp).
    void reportUnshownStation(const QString& drive);
    QString showFirstUsableDrive(controls::DirListBox& folderList, QListWidget& driveList,
                                 const controls::DriveList& drives);

    host::FileSystem& fileSystem_;
    host::Toolkit& toolkit_;
    host::Clock& clock_;
    host::Desktop& desktop_;
    engine::CopyEngine copyEngine_;
    // The scan, paste or file step running beside the window, while the window waits for it.
    engine::CopyJob* runningJob_ = nullptr;
    bool activated_ = false;
    // The paste as the desktop sees it (src/copy/paste_on_desktop.cpp): whether the machine is kept
    // awake, whether the task bar shows the progress and which, when the copy began, and how long it
    // must run for its end to be announced.
    bool keepingAwake_ = false;
    bool showingProgress_ = false;
    int progressShown_ = 0; // in hundredths
    std::chrono::steady_clock::time_point copyBegan_;
    std::chrono::milliseconds longPaste_{10'000};
    // The paste panel is up: the drive lists change only after End.
    bool pastePanelOpen_ = false;
    // The machine's drives may have changed since the lists last followed them.
    bool drivesChanged_ = false;
    // Looks again while the window cannot follow the drives yet (a modal box, the start-up).
    QTimer* drivesRetry_ = nullptr;
    // What the targets of the paste cannot hold: found before Start for a tree, or given by the run
    // that it ended.
    QList<engine::TargetProblem> targetProblems_;
    // Every control with the row of the layout it was made from, and the style that grows its parts.
    std::vector<std::pair<QWidget*, const layout::Control*>> placed_;
    // How many pixels the status box has grown beyond its place to show the whole status, and how many
    // of them the exclusion list gave of its height (src/main/status_box.cpp).
    int statusGrowth_ = 0;
    int statusShrink_ = 0;
    controls::ScaledStyle* scaledStyle_ = nullptr;

    // Runs work; a host error that ends it is a beep (a folder or drive that cannot be read now).
    void beepOnHostError(const std::function<void()>& work);

    // Helpers private to one subsystem file are declared here, grouped by that file.
    // src/panes/drives.cpp
    void followDriveList(const QListWidget& driveList, const controls::DirListBox& folderList,
                         FixedWidthText<1>& drive, QString& lastPath, void (frmDravelin::*changeDrive)());
    void followDrivesInPane(QListWidget& driveList, controls::DirListBox& folderList,
                            const controls::DriveList& drives, FixedWidthText<1>& drive,
                            const QStringList& before);
    void forgetFoldersOnVanishedDrives(const QStringList& before, const QStringList& after);
    // src/panes/folders_and_files.cpp
    QString chooseHighlightedSource(const controls::FileSwitches& switches);
    // src/copy/paste_run.cpp
    void closePastePanel();
    void refusePaste(const QString& reason);
    bool targetInsideSource();
    void runPastePanel();
    bool scanSourceTree();
    void runCopyRoutine();
    void showPasteStatus(const QString& text);
    void showPasteFailure();
    // src/copy/target_problems.cpp
    void lookForTargetProblems();
    void showReadyStatus();
    // src/copy/paste_on_desktop.cpp
    void keepAwakeForPaste();
    void letSleepAfterPaste();
    void copyBeginsOnDesktop();
    void showProgressOnDesktop(const engine::PanelSnapshot& snapshot);
    void copyEndsOnDesktop(const QString& closingText);
    void leaveDesktopAtExit();
    // src/copy/copy_with_engine.cpp
    void copyWithEngine(engine::CopyCommand command, engine::PasteRule rule);
    // src/copy/job_panel.cpp
    std::unique_ptr<engine::CopyJob> newJob();
    engine::PanelSnapshot waitForJob(engine::CopyJob& job);
    void showSnapshot(const engine::PanelSnapshot& snapshot);
    // src/copy/file_copy_step.cpp
    void showDriveFigures(const host::DriveSpace& space);
};

// Text of a path label: one blank, then the path.
QString pathLabelText(const QString& path);

// A line of the status for one thing the target cannot hold: its name, then what is wrong.
QString targetProblemLine(const engine::TargetProblem& problem);
