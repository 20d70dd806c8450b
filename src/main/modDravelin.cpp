#include "main/modDravelin.h"

#include "controls/FolderCursor.h"
#include "controls/ListBox.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"

namespace {

// From a folder without subfolders, climbs to the next folder to visit: the next sibling of the nearest
// folder on the way up that has one. Returns false when the walk is back at the start folder.
bool climbToNextFolder(controls::FolderCursor& cursor, const QString& startFolder) {
    for (;;) {
        if (cursor.list(-1) == startFolder)
            return false;
        const QString folderJustLeft = cursor.list(-1);
        cursor.setPath(cursor.list(-2));
        // Found by its text without a search, so even a parent's only subfolder is looked up: a folder
        // that is gone must not pass for the one just left.
        const int at = cursor.indexOf(folderJustLeft);
        // Moved or deleted while the walk was below it: the walk cannot know where to go on, and a
        // partial list would let the copy miss folders without a word.
        if (at < 0)
            throw host::HostError(host::errors::PathNotFound, folderJustLeft);
        if (at == cursor.listCount() - 1)
            continue;
        cursor.setPath(cursor.list(at + 1));
        return true;
    }
}

} // namespace

namespace modDravelin {

void MakePathWithBackslashSub() {
    QString& path = frmDravelin::instance().PathWithBackslash;
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
}

// Lists the source folder and every folder below it, depth first, with the folder list dirFindAllMaps
// as the only memory of the way back. Each folder is read once, when the walk reaches it; the cursor
// keeps the readings of the folders above the current one for the climb back. The file system leaves
// out a link that leads back to a folder the walk is inside, so a link loop cannot make the walk
// endless. Events are not pumped.
void FindAllMapsSub() {
    frmDravelin& form = frmDravelin::instance();
    controls::FolderCursor& cursor = form.dirFindAllMaps;
    form.lstFindAllMaps->clear();
    // The refresh forgets what an earlier walk read: this one starts from the folders as they are now.
    cursor.setPath(form.BronDirectorie);
    cursor.refresh();
    // The walk ends where the cursor's own text of the start folder comes back.
    const QString startFolder = cursor.list(-1);
    QStringList folders{form.BronDirectorie};
    for (;;) {
        const int count = cursor.listCount();
        for (int i = 0; i < count; ++i)
            folders.append(cursor.list(i));
        if (count != 0 && !cursor.list(0).isEmpty())
            cursor.setPath(cursor.list(0));
        else if (!climbToNextFolder(cursor, startFolder))
            break;
    }
    form.lstFindAllMaps->setTexts(std::move(folders));
}

} // namespace modDravelin
