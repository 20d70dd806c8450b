#pragma once

#include <QSize>
#include <QString>

#include <span>

class QObject;
class frmDravelin;

// The window's controls and menus as data: frmDravelin::buildWindow() makes the widgets from these
// tables and puts each into the window member its row names, so every place, caption and tooltip can
// be read and checked here, away from the logic. A new control is one row here and its member.
namespace layout {

// Places are in twips, as the window was drawn; main/scaling.h makes pixels of them.
struct Place {
    int left;
    int top;
    int width;
    int height;
};

enum class Kind {
    Frame,          // QGroupBox without a title, painted in the normal grey
    Label,          // QLabel
    ClickLabel,     // controls::ClickLabel: a label that reports a click
    TextBox,        // QLineEdit
    Memo,           // QPlainTextEdit: multi-line, read-only, vertical scroll bar
    Button,         // QPushButton
    CheckBox,       // QCheckBox
    ListBox,        // controls::DriveListBox: single selection, a keyboard change is a click too
    MarkingListBox, // controls::ListBox: sorted, each click marks or unmarks an entry
    FolderList,     // controls::DirListBox
    FileListView,   // controls::FileListView; the caption holds the column headers, '|' between them
    ProgressBar,    // QProgressBar, 0 to 100
};

// Flags of a control; a label has a single border unless it says NoBorder.
enum Flag : unsigned {
    NoFlags = 0,
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Centred = 1u << 2,
    RightAligned = 1u << 3,
    NoBorder = 1u << 4,
    PathLook = 1u << 5,     // light grey, large bold: the path labels and their " Pad" captions
    Bold = 1u << 6,         // the "Sations" headings and the exclusion list's button
    BoldItalic = 1u << 7,   // the fixed captions of the paste panel
    MaxLength255 = 1u << 8, // a bound on typing; the program may show a longer text
};

// Puts what was made for a row into the window member that holds it (main/LayoutBinding.h).
using Binding = void (*)(frmDravelin& window, QObject* made, int index);

struct Control {
    const char* name;
    int index;      // place in its control array; -1 for a control of its own
    Binding member; // the window's member that holds it
    Kind kind;
    const char* parent;  // name of the frame that holds it; "" for the window's client area
    Place place;         // relative to the parent frame (frames: to the client area below the menu bar)
    const char* caption; // UTF-8; "" when the program writes it
    const char* tooltip; // UTF-8; "" for none
    unsigned flags;
};

// Every control, in creation order: a later control lies over an earlier one at the same place.
std::span<const Control> controls();

enum class MenuKind {
    Menu,       // a menu on the menu bar
    Entry,      // an entry of the menu named by parent
    BarCommand, // a command directly on the menu bar
};

struct MenuItem {
    const char* name;
    int index;      // place in its control array; -1 for an item of its own
    Binding member; // the window's member that holds it
    MenuKind kind;
    const char* parent; // the menu of an entry; "" otherwise
    const char* caption;
};

// The menu bar, in order.
std::span<const MenuItem> menus();

// The client area the layout was drawn to fill, in twips: its frames, with the margin they keep at the
// left and top kept at the right and bottom as well.
QSize drawnClient();

// The window: its caption, back colour and restored place.
inline constexpr const char* windowCaption = "Dravelin";
inline constexpr Place windowRestored{165, 450, 12960, 8730};
inline constexpr int backRed = 64, backGreen = 0, backBlue = 0;
inline constexpr int pathLookGrey = 224;
// The width of the file lists' "Bytes" column; the first column takes three quarters of the view at start-up.
inline constexpr int bytesColumnWidth = 1080;

// A control's objectName: its name, with "_index" for a member of a control array.
QString objectName(const char* name, int index);

} // namespace layout
