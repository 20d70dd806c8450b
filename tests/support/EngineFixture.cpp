/*
 * Builds what the copy engine tests start from and turns what comes back into short texts they can
 * compare. Source files are laid out under c:\src and the target is d:\dst. The request builders
 * stack: folderFiles sets the common fields, checkedFiles and folderTree change the command and
 * add their own list, and requestFor picks among them by command. The row helpers repeat a test
 * for the listed paste rules.
 */
#include "support/EngineFixture.h"

#include "support/TreeFiles.h"

namespace testing {

void FlushNotingFileSystem::flushWrites(const std::function<void()>& whileWaiting) {
    // Noted before the base class flushes, so that anything whileWaiting appends to the same list
    // lands after "flush".
    if (notes != nullptr)
        notes->append(QStringLiteral("flush"));
    ScriptedFileSystem::flushWrites(whileWaiting);
}

void prepareFourFiles(EngineFixture& fixture) {
    makeFiles(fixture.native(QStringLiteral("c:\\src")), fourFiles);
    createFolder(fixture.native(QStringLiteral("d:\\dst")));
}

QStringList copiedNames(EngineFixture& fixture) {
    return names(filesPicture(fixture.native(QStringLiteral("d:\\dst"))));
}

QStringList shownBeforeTheFlush(const RecordingProgress& progress) {
    // Without a "flush" entry indexOf gives -1, and mid(0, -1) returns the whole list.
    return progress.calls.mid(0, progress.calls.indexOf(QStringLiteral("flush")));
}

engine::CopyRequest folderFiles(const QString& source, const QString& target, engine::PasteRule rule) {
    engine::CopyRequest request;
    request.source = source;
    request.target = target;
    request.command = engine::CopyCommand::FolderFiles;
    request.rule = rule;
    return request;
}

engine::CopyRequest checkedFiles(const QString& source, const QString& target, const QStringList& listed,
                                 const QStringList& checked, engine::PasteRule rule) {
    engine::CopyRequest request = folderFiles(source, target, rule);
    request.command = engine::CopyCommand::CheckedFiles;
    // The order of listed is kept, and a name in checked that is not in listed is dropped without
    // notice.
    for (const QString& name : listed)
        request.files.append({name, checked.contains(name)});
    return request;
}

engine::CopyRequest folderTree(engine::CopyEngine& engine, const QString& source, const QString& target,
                               engine::PasteRule rule) {
    engine::CopyRequest request = folderFiles(source, target, rule);
    request.command = engine::CopyCommand::FolderTree;
    // The tree is scanned here, while the request is built, so folders made later are not in it.
    request.folders = engine.scanTree(source);
    return request;
}

engine::CopyRequest requestFor(engine::CopyEngine& engine, host::FileSystem& fileSystem,
                               engine::CopyCommand command, engine::PasteRule rule, const QString& source,
                               const QString& target, const QStringList& checked) {
    switch (command) {
    case engine::CopyCommand::FolderFiles:
        break;
    case engine::CopyCommand::FolderTree:
        return folderTree(engine, source, target, rule);
    case engine::CopyCommand::CheckedFiles: {
        QStringList listed;
        // Hidden files are left out of the list, so naming one in checked has no effect.
        for (const host::FileEntry& entry : fileSystem.fileEntries(source, host::ReadOnlyDetail::NotNeeded))
            if (!entry.hidden)
                listed.append(entry.name);
        return checkedFiles(source, target, listed, checked, rule);
    }
    }
    return folderFiles(source, target, rule);
}

// For example, 3, 76 and "c:\data" give "3 copied, error 76 at c:\data", while 4, 0 and an empty
// path give just "4 copied".
QString outcome(int filesCopied, int errorNumber, const QString& errorPath) {
    QString text = QString::number(filesCopied) + QStringLiteral(" copied");
    if (errorNumber != 0)
        text += QStringLiteral(", error ") + QString::number(errorNumber);
    if (!errorPath.isEmpty())
        text += QStringLiteral(" at ") + errorPath;
    return text;
}

QString outcome(const engine::CopyResult& result) {
    return outcome(result.filesCopied, result.errorNumber, result.errorPath);
}

void addRuleRows() {
    QTest::addColumn<engine::PasteRule>("rule");
    for (const auto& [rule, name] : pasteRules)
        QTest::newRow(name) << rule;
}

// Unlike addRuleRows, this adds no columns: the caller first adds command, then rule, then those
// that more fills, because values go into a row in column order. A different suffix keeps row
// names apart when it is called twice.
void addPasteRows(const std::function<void(QTestData& row, engine::CopyCommand command)>& more,
                  const char* suffix) {
    const std::pair<engine::CopyCommand, const char*> commands[] = {
        {engine::CopyCommand::FolderFiles, "folder"},
        {engine::CopyCommand::FolderTree, "tree"},
        {engine::CopyCommand::CheckedFiles, "checked files"}};
    for (const auto& [command, commandName] : commands) {
        for (const auto& [rule, ruleName] : pasteRules) {
            QTestData& row = QTest::addRow("%s, %s%s", commandName, ruleName, suffix) << command << rule;
            if (more)
                more(row, command);
        }
    }
}

} // namespace testing
