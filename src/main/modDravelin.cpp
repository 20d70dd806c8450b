#include "main/modDravelin.h"

#include "controls/ListBox.h"
#include "engine/checks/TargetPaths.h"
#include "main/frmDravelin.h"

namespace modDravelin {

void MakePathWithBackslashSub() {
    QString& path = frmDravelin::instance().PathWithBackslash;
    path = engine::withBackslash(path);
}

// Lists the source folder and every folder below it in the exclusion list, each read once, in the
// order of their characters' codes. A link that leads back to a folder the walk is inside is left out,
// so a link loop cannot make the walk endless. The scan runs beside the window, which stays drawn and
// lets Exit be chosen; its buttons and menus are disabled meanwhile.
void FindAllMapsSub() {
    frmDravelin& form = frmDravelin::instance();
    // Cleared first: a scan that fails leaves no list of an earlier one behind.
    form.lstFindAllMaps->clear();
    form.lstFindAllMaps->setTexts(form.scanTreeBesideTheWindow(form.BronDirectorie));
}

} // namespace modDravelin
