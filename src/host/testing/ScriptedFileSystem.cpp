/*
 * Puts a test's script in front of a real file system: tables map a path to the error number to
 * throw, and hooks run around the forwarded calls. Copies of a folder go in two steps:
 * folderCopies wraps the real object, its prepare hands out a wrapped copy, and that copy's
 * publish names and counts it. These wrappers reach the script through a reference, so the file
 * system must outlive them. The mutex guards only the count of folder copies still held; the
 * tables, the hooks and the copies counter have no lock, so a test sets the script before other
 * threads use it.
 */
#include "host/testing/ScriptedFileSystem.h"

#include "host/PathTexts.h"

#include <utility>

namespace host {

// The path must be spelled exactly as the key, case included. Being listed is what counts: even an
// entry with the number 0 throws.
void ScriptedFileSystem::failIfListed(const QHash<QString, int>& list, const QString& path) const {
    const auto found = list.constFind(path);
    if (found != list.constEnd())
        throw HostError(found.value(), path);
}

// The table comes first, so beforeFolderRead does not run for a folder listed in failingFolders.
void ScriptedFileSystem::failFolderReadIfScripted(const QString& folder) const {
    failIfListed(failingFolders, folder);
    if (beforeFolderRead)
        beforeFolderRead(folder);
}

QString ScriptedFileSystem::folderText(const QString& folder, FolderMatch match) {
    failFolderReadIfScripted(folder);
    return real_.folderText(folder, match);
}

QStringList ScriptedFileSystem::subfolderNames(const QString& folder) {
    failFolderReadIfScripted(folder);
    // folderText leaves this table out, which is how a folder can be found and still refuse to be
    // listed.
    failIfListed(unlistableFolders, folder);
    return real_.subfolderNames(folder);
}

QList<FileEntry> ScriptedFileSystem::fileEntries(const QString& folder, ReadOnlyDetail detail,
                                                 const std::function<void()>& betweenParts) {
    failFolderReadIfScripted(folder);
    failIfListed(unlistableFolders, folder);
    return real_.fileEntries(folder, detail, betweenParts);
}

namespace {

class FailingListing : public FolderListing {
public:
    // Kept to be thrown where the listing is read.
    explicit FailingListing(HostError error)
        : error_(std::move(error)) {} // NOLINT(bugprone-throw-keyword-missing)
    QList<FileEntry> read(const std::function<void()>& /*betweenParts*/) override { throw error_; }
    bool readsBesideOthers() const override { return true; }

private:
    const HostError error_;
};

} // namespace

// Only a HostError is held back until the listing is read; anything else that beforeFolderRead
// throws reaches the asker at once.
std::unique_ptr<FolderListing> ScriptedFileSystem::folderListing(const QString& folder) {
    try {
        failFolderReadIfScripted(folder);
        failIfListed(unlistableFolders, folder);
    } catch (const HostError& error) {
        return std::make_unique<FailingListing>(error);
    }
    // Outside the try, so an error the real file system raises here is not put off.
    return real_.folderListing(folder);
}

void ScriptedFileSystem::copyFile(const QString& source, const QString& target,
                                  const std::function<void()>& betweenSlices) {
    // Runs ahead of the table, so a copy that is scripted to fail is still announced; the real
    // file system is then not called.
    if (beforeCopy)
        beforeCopy(source, target);
    failIfListed(failingCopyTargets, target);
    real_.copyFile(source, target, betweenSlices);
    ++copies;
    if (afterCopy)
        afterCopy(source, target);
}

namespace {

// A copy of the real file system's, counted and told of as it takes its name.
class ScriptedCopy : public PreparedCopy {
public:
    ScriptedCopy(std::unique_ptr<PreparedCopy> real, ScriptedFileSystem& scripted, QString source,
                 QString target)
        : real_(std::move(real))
        , scripted_(scripted)
        , source_(std::move(source))
        , target_(std::move(target)) {}

    void publish() override {
        if (scripted_.beforeNaming)
            scripted_.beforeNaming(source_, target_);
        // Looked up by hand because failIfListed is private to the file system. A throw here
        // leaves the real copy unpublished, to be dropped with this object.
        const auto failing = scripted_.failingNamings.constFind(target_);
        if (failing != scripted_.failingNamings.constEnd())
            throw HostError(failing.value(), target_);
        real_->publish();
        ++scripted_.copies;
        if (scripted_.afterCopy)
            scripted_.afterCopy(source_, target_);
    }

private:
    std::unique_ptr<PreparedCopy> real_;
    ScriptedFileSystem& scripted_;
    QString source_;
    QString target_;
};

// Tells, whatever way it is left, that the making of a copy has ended.
class TellWhenEnded {
public:
    TellWhenEnded(const std::function<void(const QString&, const QString&)>& hook, const QString& source,
                  const QString& target)
        : hook_(hook)
        , source_(source)
        , target_(target) {}
    TellWhenEnded(const TellWhenEnded&) = delete;
    TellWhenEnded& operator=(const TellWhenEnded&) = delete;
    // A destructor is noexcept by default, so a hook that throws here would end the program.
    ~TellWhenEnded() {
        if (hook_)
            hook_(source_, target_);
    }

private:
    // References only: the hook and both paths must outlive this object.
    const std::function<void(const QString&, const QString&)>& hook_;
    const QString& source_;
    const QString& target_;
};

// The real file system's copies of a folder, with the scripted failures and hooks of each copy. Only
// reads the script, so copies may be prepared on several threads as the real ones may.
class ScriptedFolderCopies : public FolderCopies {
public:
    ScriptedFolderCopies(std::unique_ptr<FolderCopies> real, ScriptedFileSystem& scripted,
                         QString sourceFolder, QString targetFolder)
        : real_(std::move(real))
        , scripted_(scripted)
        , sourceFolder_(std::move(sourceFolder))
        , targetFolder_(std::move(targetFolder)) {
        // The real copies exist by now, so a real folderCopies that throws leaves the count
        // unchanged.
        scripted_.folderCopiesMade();
    }
    ~ScriptedFolderCopies() override {
        // Let go by hand before the count drops: members are destroyed only after this body, and a
        // waiter could otherwise see nought while the real copies still stand.
        real_.reset();
        scripted_.folderCopiesLetGo();
    }
    ScriptedFolderCopies(const ScriptedFolderCopies&) = delete;
    ScriptedFolderCopies& operator=(const ScriptedFolderCopies&) = delete;

    bool isNeeded(const QString& name, int timeTick) override {
        if (scripted_.beforeLook)
            scripted_.beforeLook(joinPath(sourceFolder_, name), joinPath(targetFolder_, name));
        return real_->isNeeded(name, timeTick);
    }

    std::unique_ptr<PreparedCopy> prepare(const QString& name,
                                          const std::function<void()>& betweenSlices) override {
        const QString source = joinPath(sourceFolder_, name);
        const QString target = joinPath(targetFolder_, name);
        // Declared ahead of the first hook, so a throw from any later step is still told, and
        // after both paths, which it refers to. Locals go in reverse order: if afterPrepared
        // throws, the copy is dropped before preparationEnded runs.
        const TellWhenEnded ended{scripted_.preparationEnded, source, target};
        if (scripted_.beforeCopy)
            scripted_.beforeCopy(source, target);
        const auto failing = scripted_.failingCopyTargets.constFind(target);
        if (failing != scripted_.failingCopyTargets.constEnd())
            throw HostError(failing.value(), target);
        auto copy =
            std::make_unique<ScriptedCopy>(real_->prepare(name, betweenSlices), scripted_, source, target);
        if (scripted_.afterPrepared)
            scripted_.afterPrepared(source, target);
        return copy;
    }

    std::optional<qint64> sourceLength(const QString& name) override { return real_->sourceLength(name); }

    std::optional<TargetRoom> targetRoom() override { return real_->targetRoom(); }

private:
    std::unique_ptr<FolderCopies> real_;
    ScriptedFileSystem& scripted_;
    QString sourceFolder_;
    QString targetFolder_;
};

} // namespace

std::unique_ptr<FolderCopies> ScriptedFileSystem::folderCopies(const QString& sourceFolder,
                                                               const QString& targetFolder) {
    return std::make_unique<ScriptedFolderCopies>(real_.folderCopies(sourceFolder, targetFolder), *this,
                                                  sourceFolder, targetFolder);
}

void ScriptedFileSystem::folderCopiesMade() {
    const std::lock_guard lock(letGoMutex_);
    ++folderCopiesHeld_;
}

void ScriptedFileSystem::folderCopiesLetGo() {
    // Told under the lock: the waiter may end the test, and this file system with it, as soon as the
    // count reaches nought.
    const std::lock_guard lock(letGoMutex_);
    --folderCopiesHeld_;
    letGo_.notify_all();
}

bool ScriptedFileSystem::waitUntilCopiesLetGo(std::chrono::milliseconds limit) {
    std::unique_lock lock(letGoMutex_);
    // The lock is released during the wait, so folderCopiesLetGo can take it. With nothing held
    // this returns true at once; at the limit it returns whether the count is nought.
    return letGo_.wait_for(lock, limit, [this] { return folderCopiesHeld_ == 0; });
}

void ScriptedFileSystem::createFolder(const QString& folder, const QString& modelFolder) {
    failIfListed(failingCreations, folder);
    real_.createFolder(folder, modelFolder);
}

bool ScriptedFileSystem::removeEmptyFolder(const QString& folder) {
    return real_.removeEmptyFolder(folder);
}

TargetFolderTraits ScriptedFileSystem::prepareTargetFolder(const QString& targetFolder,
                                                           const QString& sourceFolder,
                                                           const std::function<void()>& betweenParts) {
    // Called even where traits are claimed: the real preparation still happens and its errors
    // still come through, and only the answer is replaced.
    const TargetFolderTraits real = real_.prepareTargetFolder(targetFolder, sourceFolder, betweenParts);
    return claimedTraitsOf(targetFolder).value_or(real);
}

TargetFolderTraits ScriptedFileSystem::targetFolderTraits(const QString& targetFolder) {
    const TargetFolderTraits real = real_.targetFolderTraits(targetFolder);
    return claimedTraitsOf(targetFolder).value_or(real);
}

// Drops a backslash at the end, except from a root of three characters: "D:\Sub\" becomes
// "D:\Sub", while "D:\" stays. Keys of claimedTraitsBelow need the same form, since a key
// "D:\Sub\" would not match the folder "D:\Sub" itself.
std::optional<TargetFolderTraits> ScriptedFileSystem::claimedTraitsOf(const QString& targetFolderText) const {
    // A folder path may come with a backslash at its end, as the copy writes it.
    const QString targetFolder = targetFolderText.size() > 3 && targetFolderText.endsWith(QLatin1Char('\\'))
                                     ? targetFolderText.chopped(1)
                                     : targetFolderText;
    QString deepest;
    std::optional<TargetFolderTraits> claimed = claimedTraits;
    for (auto it = claimedTraitsBelow.constBegin(); it != claimedTraitsBelow.constEnd(); ++it) {
        const QString& top = it.key();
        // A key must end where a folder name ends: "D:\Sub" holds "D:\Sub\A", whose character 6 is
        // a backslash, but not "D:\Subway", where it is "w". The index stays in range, as a path
        // that starts with the key and differs from it is longer.
        const bool below =
            targetFolder == top ||
            (targetFolder.startsWith(top) &&
             (top.endsWith(QLatin1Char('\\')) || targetFolder.at(top.size()) == QLatin1Char('\\')));
        // The hash has no fixed order, so length decides: for "D:\Sub\A" the key "D:\Sub" (6)
        // beats "D:\" (3), whichever comes first. Different matching keys are prefixes of one path
        // and so differ in length.
        if (below && top.size() >= deepest.size()) {
            deepest = top;
            claimed = it.value();
        }
    }
    return claimed;
}

void ScriptedFileSystem::flushWrites(const std::function<void()>& whileWaiting) {
    ++flushes;
    // The real flush runs before the scripted failure, so the writes are put on the disk even in a
    // test of a failing flush.
    real_.flushWrites(whileWaiting);
    if (failingFlush != 0)
        throw HostError(failingFlush, QString());
}

DriveSpace ScriptedFileSystem::driveSpace(const QString& path) {
    // The letter is lowered before the lookup, so the set must hold lower-case letters: "D:\Sub"
    // looks for "d". This failure goes before fixedSpace, and the test for an empty path guards
    // at(0).
    if (!path.isEmpty() && failingSpaceDrives.contains(path.at(0).toLower()))
        throw HostError(errors::DriveNotReady, path);
    if (fixedSpace)
        return *fixedSpace;
    return real_.driveSpace(path);
}

} // namespace host
