#pragma once

#include "host/FileSystem.h"
#include "host/linux/DrivePaths.h"
#include "host/linux/FileCopy.h"
#include "host/linux/TargetTraits.h"
#include "host/linux/WriteWalk.h"

#include <QString>
#include <QStringView>

#include <map>
#include <sys/types.h>
#include <utility>

namespace host {

// What each target file system keeps, found once per run.
struct DeviceTraits {
    TargetFolderTraits traits;
    bool linuxOwn = true;
    bool fuse = false; // served through FUSE: each copy is put on the disk by itself
    WriteHabits habits;

    // How each copy is written there.
    TargetWrites writes() const {
        TargetWrites made;
        made.tick = traits.timeTick;
        made.lookAfterPublishing = !linuxOwn && !habits.renamingKeepsTime;
        made.syncEachFile = fuse;
        made.keepsTimes = traits.keepsTimes;
        made.keepsModes = habits.keepsModes;
        made.setTimeAfterNaming = habits.setTimeAfterNaming;
        made.renameReplacesInOneStep = habits.renameReplacesInOneStep;
        made.share = habits.share;
        return made;
    }
};

// What the target folders of a run keep: the traits of each file system by its device, and whether
// each folder folds case. Each run looks at its targets afresh (forget()).
class TargetDevices {
public:
    // What the open target folder's file system keeps; found by writing there the first time.
    const DeviceTraits& of(const OpenFolder& folder);
    const TargetFolderTraits& traitsOf(const OpenFolder& folder) { return of(folder).traits; }

    // Whether names in the open folder compare ignoring case (ext4's case-folding folders).
    bool foldsCase(const OpenFolder& folder);
    // A folder the run made in parent: it folds case as its parent does.
    void madeFolder(dev_t device, ino_t inode, const OpenFolder& parent);

    // What the open target folder keeps, its own case folding counted in.
    TargetFolderTraits folderTraits(const OpenFolder& folder);
    // The same for a target folder that need not exist yet: the folder nearest above it that does
    // decides. targetFolder is the path parts' text as it was asked, for errors.
    TargetFolderTraits folderTraitsAt(PathParts parts, const QString& targetFolder);

    // A name written into a folder of the target must be one the target can hold.
    void checkCanHold(const OpenFolder& folder, QStringView name, const QString& path);

    void forget();

private:
    std::map<dev_t, DeviceTraits> byDevice_;
    // Whether folders of this run fold case, by device and inode: a folder the run made takes its
    // parent's, as ext4 and F2FS hand it down, and needs no question of its own.
    std::map<std::pair<dev_t, ino_t>, bool> caseFolding_;
    // The folder found last above target folders that do not exist yet, with what it keeps: the many
    // new folders of a tree copy into an empty folder are looked at once each, not with their parent.
    QString foundAboveText_;
    TargetFolderTraits foundAboveTraits_;
};

} // namespace host
