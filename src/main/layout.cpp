/*
 * Describes the window as two constant tables, one of controls and one of menus, and hands them
 * out as read-only views. Each row gives a name, an index in a control array or -1, the binding
 * that stores the made object in its window member, a kind, a parent's name and the texts to show;
 * a control's row adds its place and flags. Parents stand before their children in both tables.
 * The window's drawn size is worked out from the control table, so moving or widening an outer
 * frame changes it too. A new row needs a matching member in frmDravelin, or the binding does not
 * compile or stops the program.
 */
#include "main/layout.h"

#include "main/LayoutBinding.h"

#include <algorithm>
#include <array>

namespace layout {

namespace {

using K = Kind;
using W = frmDravelin;

// Tooltips that several controls share.
constexpr const char* folderListTip =
    "Linkermuisknop: Bladeren in directorielijst  *** Rechtermuisknop: Selecteer "
    "map en laad filenamenlijst.";
// Shared by every control inside fraFilUp, from the Zoek label to the button that resets the
// selection, so the whole filter gives the same explanation wherever the mouse rests.
constexpr const char* filterTip = "Dit is om de files van de directorie boven op te zoeken ( gefilterd ).";
// Used for the total figure of both the upper and the lower pane. It promises kilobytes, so a
// change of the unit shown in those labels has to be made here as well.
constexpr const char* totalSpaceTip = "Totale hoeveelheid ruimte in Kilobytes";
// The counterpart for the free figure of both panes, with the same promise of kilobytes. The byte
// figures in the paste panel carry no tooltip.
constexpr const char* freeSpaceTip = "Nog vrije hoeveelheid ruimte in Kilobytes";
// Three column titles parted by bars, given in the field where other rows have their caption. Both
// file views use it, so a column added, removed or moved here changes the upper and the lower list
// together.
constexpr const char* fileColumns = "Filenaam|Bytes|Datum en tijd";

// One control a line, so that a wrong place is easy to find.
// clang-format off
constexpr auto table = std::to_array<Control>({
    // The upper (source) pane.
    {"fraUp", -1, member<&W::fraUp>, K::Frame, "", {120, 120, 15015, 5775}, "", "", NoFlags},
    {"Label2", 0, member<&W::Label2>, K::Label, "fraUp", {120, 240, 2415, 375}, "Sations", "", Bold},
    {"lstDrivesUp", -1, member<&W::lstDrivesUp>, K::ListBox, "fraUp", {120, 600, 2415, 1230}, "", "", NoFlags},
    {"fraFilUp", -1, member<&W::fraFilUp>, K::Frame, "fraUp", {120, 1800, 2415, 2895}, "", "", NoFlags},
    {"lblDiskSpaceFreeUp", -1, member<&W::lblDiskSpaceFreeUp>, K::Label, "fraUp", {120, 4800, 2415, 375}, "", freeSpaceTip, Centred},
    {"lblDiskSpaceTotalUp", -1, member<&W::lblDiskSpaceTotalUp>, K::Label, "fraUp", {120, 5280, 2415, 375}, "", totalSpaceTip, Centred},
    {"Label3", 0, member<&W::Label3>, K::Label, "fraUp", {2640, 240, 735, 495}, " Pad", "", PathLook},
    {"lblPathUp", -1, member<&W::lblPathUp>, K::Label, "fraUp", {3360, 240, 11415, 495}, "", "", PathLook},
    {"dirUp", -1, member<&W::dirUp>, K::FolderList, "fraUp", {2640, 720, 12255, 1665}, "", folderListTip, NoFlags},
    {"lvwFilesUp", -1, member<&W::lvwFilesUp>, K::FileListView, "fraUp", {2640, 2400, 12255, 3375}, fileColumns, "", NoFlags},

    // The upper filter.
    {"Label5", -1, member<&W::Label5>, K::Label, "fraFilUp", {120, 240, 495, 255}, "Zoek", filterTip, Centred},
    {"txtExtensieUp", -1, member<&W::txtExtensieUp>, K::TextBox, "fraFilUp", {600, 240, 1695, 285}, "", filterTip, MaxLength255},
    {"cmdZoekUp", -1, member<&W::cmdZoekUp>, K::Button, "fraFilUp", {120, 600, 2175, 255}, "Start zoeken", filterTip, NoFlags},
    {"cmdFileBoxUp", 0, member<&W::cmdFileBoxUp>, K::Button, "fraFilUp", {120, 840, 1935, 255}, "Archive", filterTip, NoFlags},
    {"cmdFileBoxUp", 1, member<&W::cmdFileBoxUp>, K::Button, "fraFilUp", {120, 1080, 1935, 255}, "Hidden", filterTip, NoFlags},
    {"cmdFileBoxUp", 2, member<&W::cmdFileBoxUp>, K::Button, "fraFilUp", {120, 1320, 1935, 255}, "Normal", filterTip, NoFlags},
    {"cmdFileBoxUp", 3, member<&W::cmdFileBoxUp>, K::Button, "fraFilUp", {120, 1560, 1935, 255}, "Read only", filterTip, NoFlags},
    {"cmdFileBoxUp", 4, member<&W::cmdFileBoxUp>, K::Button, "fraFilUp", {120, 1800, 1935, 255}, "System", filterTip, NoFlags},
    {"chkFileBoxUp", 0, member<&W::chkFileBoxUp>, K::CheckBox, "fraFilUp", {2040, 840, 255, 255}, "", filterTip, NoFlags},
    {"chkFileBoxUp", 1, member<&W::chkFileBoxUp>, K::CheckBox, "fraFilUp", {2040, 1080, 255, 255}, "", filterTip, NoFlags},
    {"chkFileBoxUp", 2, member<&W::chkFileBoxUp>, K::CheckBox, "fraFilUp", {2040, 1320, 255, 255}, "", filterTip, NoFlags},
    {"chkFileBoxUp", 3, member<&W::chkFileBoxUp>, K::CheckBox, "fraFilUp", {2040, 1560, 255, 255}, "", filterTip, NoFlags},
    {"chkFileBoxUp", 4, member<&W::chkFileBoxUp>, K::CheckBox, "fraFilUp", {2040, 1800, 255, 255}, "", filterTip, NoFlags},
    {"cmdSelectAllUp", -1, member<&W::cmdSelectAllUp>, K::Button, "fraFilUp", {120, 2040, 2175, 375}, "Selecteer alle files", filterTip, NoFlags},
    {"cmdUnSelectAllUp", -1, member<&W::cmdUnSelectAllUp>, K::Button, "fraFilUp", {120, 2400, 2175, 375}, "Reset selectielijst", filterTip, NoFlags},

    // The lower (target) pane.
    {"fraDown", -1, member<&W::fraDown>, K::Frame, "", {120, 6000, 15015, 4095}, "", "", NoFlags},
    {"Label2", 1, member<&W::Label2>, K::Label, "fraDown", {120, 240, 2175, 375}, "Sations", "", Bold},
    {"lstDrivesDown", -1, member<&W::lstDrivesDown>, K::ListBox, "fraDown", {120, 600, 2175, 1815}, "", "", NoFlags},
    {"lblDiskSpaceTotalDown", -1, member<&W::lblDiskSpaceTotalDown>, K::Label, "fraDown", {120, 2520, 2175, 375}, "", totalSpaceTip, Centred},
    {"lblDiskSpaceFreeDown", -1, member<&W::lblDiskSpaceFreeDown>, K::Label, "fraDown", {120, 3000, 2175, 375}, "", freeSpaceTip, Centred},
    {"cmdMapNew", -1, member<&W::cmdMapNew>, K::Button, "fraDown", {120, 3480, 2175, 495}, "Nieuwe map aanmaken", "Klik hier om de nieuwe map aan te laten maken.", NoFlags},
    {"Label3", 1, member<&W::Label3>, K::Label, "fraDown", {2400, 240, 735, 495}, " Pad", "", PathLook},
    {"lblPathDown", -1, member<&W::lblPathDown>, K::ClickLabel, "fraDown", {3120, 240, 11775, 495}, "", "Klik hier om de filelist te verversen!", PathLook},
    {"dirDown", -1, member<&W::dirDown>, K::FolderList, "fraDown", {2400, 720, 12495, 1440}, "", folderListTip, NoFlags},
    {"lvwFilesDown", -1, member<&W::lvwFilesDown>, K::FileListView, "fraDown", {2400, 2160, 12495, 1815}, fileColumns, "", NoFlags},

    // The exclusion list, over the lower pane when shown.
    {"fraMapsAndSubMaps", -1, member<&W::fraMapsAndSubMaps>, K::Frame, "", {360, 5880, 14535, 3375}, "", "", Hidden},
    {"lstFindAllMaps", -1, member<&W::lstFindAllMaps>, K::MarkingListBox, "fraMapsAndSubMaps", {240, 240, 14055, 1980}, "", "Linkermuisknop: Klik op de map die niet hoeft te worden gekopiëerd! Of klik op de map om de hele naam te zien!   Rechtermuisknop: Alle mappen met dezelfde basisnaam worden geselecteerd", NoFlags},
    {"txtPlakSelectedMap", -1, member<&W::txtPlakSelectedMap>, K::Memo, "fraMapsAndSubMaps", {240, 2400, 11295, 735}, "", "Hier staat de map die als laatste is aangeklikt!", NoFlags},
    {"cmdPlakWisSelected", -1, member<&W::cmdPlakWisSelected>, K::Button, "fraMapsAndSubMaps", {11760, 2400, 2535, 735}, "Wis de geslecteerde mappen", "Klik hier om de selectie ongedaan te maken", NoFlags},

    // The paste panel, over the upper pane when shown.
    {"fraPlak", -1, member<&W::fraPlak>, K::Frame, "", {1680, 120, 11895, 5775}, "", "", Hidden | Disabled},
    {"lblPlakOnder", -1, member<&W::lblPlakOnder>, K::Label, "fraPlak", {360, 240, 1575, 855}, "                    Plak onder", "", BoldItalic},
    {"Label7", -1, member<&W::Label7>, K::Label, "fraPlak", {2160, 240, 1455, 375}, "Bron pad", "", BoldItalic},
    {"txtBronPad", -1, member<&W::txtBronPad>, K::TextBox, "fraPlak", {3600, 240, 8055, 375}, "", "", MaxLength255},
    {"Label8", -1, member<&W::Label8>, K::Label, "fraPlak", {2160, 720, 1455, 375}, "Doel pad", "", BoldItalic},
    {"txtDoelPad", -1, member<&W::txtDoelPad>, K::TextBox, "fraPlak", {3600, 720, 8055, 375}, "", "", NoFlags},
    {"Label11", -1, member<&W::Label11>, K::Label, "fraPlak", {360, 1200, 1575, 855}, "", "", NoFlags},
    {"Label10", -1, member<&W::Label10>, K::Label, "fraPlak", {480, 1440, 1335, 375}, "Voortgang", "", NoBorder | BoldItalic},
    {"Label12", -1, member<&W::Label12>, K::Label, "fraPlak", {2160, 1200, 1575, 375}, "Directories", "", Centred | BoldItalic},
    {"pgbPlakDirs", -1, member<&W::pgbPlakDirs>, K::ProgressBar, "fraPlak", {3840, 1320, 6135, 255}, "", "", NoFlags},
    {"Label16", -1, member<&W::Label16>, K::Label, "fraPlak", {10080, 1320, 1575, 375}, "Files gekopiëerd", "", Centred | BoldItalic},
    {"Label13", -1, member<&W::Label13>, K::Label, "fraPlak", {2160, 1680, 1575, 375}, "Files", "", Centred | BoldItalic},
    {"pgbPlakFiles", -1, member<&W::pgbPlakFiles>, K::ProgressBar, "fraPlak", {3840, 1800, 6135, 255}, "", "", NoFlags},
    {"lblFilesCopied", -1, member<&W::lblFilesCopied>, K::Label, "fraPlak", {10080, 1680, 1575, 375}, "", "", NoFlags},
    {"Label4", -1, member<&W::Label4>, K::Label, "fraPlak", {360, 2160, 735, 615}, "Bron", "", RightAligned | BoldItalic},
    {"lblBronMap", -1, member<&W::lblBronMap>, K::Label, "fraPlak", {1080, 2160, 10575, 615}, "", "", NoFlags},
    {"Label17", -1, member<&W::Label17>, K::Label, "fraPlak", {360, 2760, 735, 615}, "Doel", "", RightAligned | BoldItalic},
    {"lblDoelMap", -1, member<&W::lblDoelMap>, K::Label, "fraPlak", {1080, 2760, 10575, 615}, "", "", NoFlags},
    {"Label18", -1, member<&W::Label18>, K::Label, "fraPlak", {360, 3360, 3615, 375}, "Bytes:Maximaal", "", Centred | BoldItalic},
    {"lblBytesMax", -1, member<&W::lblBytesMax>, K::Label, "fraPlak", {3960, 3360, 1815, 375}, "", "", Centred},
    {"Label20", -1, member<&W::Label20>, K::Label, "fraPlak", {5880, 3360, 1095, 375}, "Gebruikt", "", Centred | BoldItalic},
    {"lblBytesUsed", -1, member<&W::lblBytesUsed>, K::Label, "fraPlak", {6960, 3360, 1815, 375}, "", "", Centred},
    {"Label19", -1, member<&W::Label19>, K::Label, "fraPlak", {8880, 3360, 735, 375}, "Vrij", "", Centred | BoldItalic},
    {"lblBytesFree", -1, member<&W::lblBytesFree>, K::Label, "fraPlak", {9600, 3360, 2055, 375}, "", "", NoFlags},
    {"Label1", 0, member<&W::Label1>, K::Label, "fraPlak", {360, 3840, 1575, 375}, "Kopie", "", Centred | BoldItalic},
    {"lblOpdracht", 0, member<&W::lblOpdracht>, K::Label, "fraPlak", {1920, 3840, 9735, 375}, "", "", NoFlags},
    {"Label1", 1, member<&W::Label1>, K::Label, "fraPlak", {360, 4200, 1575, 375}, "Plak", "", Centred | BoldItalic},
    {"lblOpdracht", 1, member<&W::lblOpdracht>, K::Label, "fraPlak", {1920, 4200, 9735, 375}, "", "", NoFlags},
    {"Label9", -1, member<&W::Label9>, K::Label, "fraPlak", {360, 4560, 1575, 495}, "Status", "", Centred | BoldItalic},
    {"txtPlakStatus", -1, member<&W::txtPlakStatus>, K::Memo, "fraPlak", {1920, 4560, 9735, 450}, "", "", NoFlags},
    {"cmdPlakStart", -1, member<&W::cmdPlakStart>, K::Button, "fraPlak", {360, 5160, 1575, 495}, "Start", "", NoFlags},
    {"cmdPlakStop", -1, member<&W::cmdPlakStop>, K::Button, "fraPlak", {2160, 5160, 1455, 495}, "Stop", "", NoFlags},
    {"cmdPlakEnd", -1, member<&W::cmdPlakEnd>, K::Button, "fraPlak", {3720, 5160, 1455, 495}, "End", "", NoFlags},
    {"cmdExcludeDirs", -1, member<&W::cmdExcludeDirs>, K::Button, "fraPlak", {5280, 5160, 6375, 495}, "Mappen en submappen (  Mappen op de lijst uitsluiten om te kopiëren )", "Klik hier om de mappenlijst te openen / sluiten!", Bold},
});

// Menu rows have no place or flags; their order here is the order of the entries. Indexed entries
// count from 1, as their handlers do, and slot 0 of their arrays stays null. Index 3 of
// mnuCopyUpIndexItem fills the last slot of an array of 4; a fourth copy entry therefore needs a
// larger array and a longer loop in connectEvents, or the binding stops the program at index 4.
// Help has no parent and is a command on the bar itself, which is why its member is a QAction and
// not a QMenu.
constexpr auto menuTable = std::to_array<MenuItem>({
    {"mnuMenuItem", -1, member<&W::mnuMenuItem>, MenuKind::Menu, "", "Menu"},
    {"mnuExitItem", -1, member<&W::mnuExitItem>, MenuKind::Entry, "mnuMenuItem", "Exit"},
    {"mnuCopyItem", -1, member<&W::mnuCopyItem>, MenuKind::Menu, "", "Kopiëer"},
    {"mnuCopyUpIndexItem", 1, member<&W::mnuCopyUpIndexItem>, MenuKind::Entry, "mnuCopyItem", "Kopiëer boven de map."},
    {"mnuCopyUpIndexItem", 2, member<&W::mnuCopyUpIndexItem>, MenuKind::Entry, "mnuCopyItem", "Kopiëer boven de map en alle submappen."},
    {"mnuCopyUpIndexItem", 3, member<&W::mnuCopyUpIndexItem>, MenuKind::Entry, "mnuCopyItem", "Kopiëer boven alle geselecteerde files."},
    {"mnuPlakItem", -1, member<&W::mnuPlakItem>, MenuKind::Menu, "", "Plakken"},
    {"mnuPlakIndexItem", 1, member<&W::mnuPlakIndexItem>, MenuKind::Entry, "mnuPlakItem", "Plak al het geselecteerde en schrijf eventuele oude files over."},
    {"mnuPlakIndexItem", 2, member<&W::mnuPlakIndexItem>, MenuKind::Entry, "mnuPlakItem", "Plak al het geselecteerde als nodig is en schrijf indien nodig oude files over."},
    {"mnuHelpItem", -1, member<&W::mnuHelpItem>, MenuKind::BarCommand, "", "Help"},
});
// clang-format on

// The frames at the window's level reach this far; the margin is the one left of and above them.
constexpr QSize drawnExtent() {
    // The margin starts from a real row, as a start of 0 would win every comparison below and
    // leave no margin. This needs at least one row in the table.
    int right = 0, bottom = 0, margin = table[0].place.left;
    for (const Control& row : table) {
        // Tests the first character of the parent's name: an empty name means the window itself.
        // Places inside a frame are counted from that frame's corner and would mix two origins
        // here. The name must be an empty string and not null, since it is dereferenced.
        if (*row.parent)
            continue;
        // Hidden frames count as well, so the paste panel and the exclusion list have room when
        // they are shown. At present the two panes reach furthest to the right, at 120 + 15015 =
        // 15135.
        right = std::max(right, row.place.left + row.place.width);
        // The lower pane decides this one: 6000 + 4095 = 10095, against 5895 for the upper pane
        // and 9255 for the exclusion list.
        bottom = std::max(bottom, row.place.top + row.place.height);
        margin = std::min({margin, row.place.left, row.place.top});
    }
    // Repeats the left and top margin on the right and at the bottom. With a margin of 120 the
    // result is 15135 + 120 = 15255 wide and 10095 + 120 = 10215 high, in the units of the table
    // and not in pixels of the screen.
    return {right + margin, bottom + margin};
}

} // namespace

QSize drawnClient() {
    return drawnExtent();
}

// The view points into a table that lives as long as the program, so pointers to its rows, such as
// those the window keeps in placed_, stay valid. Callers get the rows in table order, with each
// frame ahead of what it holds.
std::span<const Control> controls() {
    return table;
}

// Lives as long as the control table, and a menu likewise comes ahead of its entries.
std::span<const MenuItem> menus() {
    return menuTable;
}

// Gives each member of a control array a name of its own: "cmdFileBoxUp" with index 0 becomes
// "cmdFileBoxUp_0", while "fraUp" with -1 stays "fraUp". The binding's mismatch message prints an
// object's name, so this form is what to look for there.
QString objectName(const char* name, int index) {
    const QString base = QString::fromUtf8(name);
    // 0 is a real index, the first place of several arrays, so only a negative one means a single
    // control; member() in LayoutBinding.h draws the same line.
    return index < 0 ? base : base + QLatin1Char('_') + QString::number(index);
}

} // namespace layout
