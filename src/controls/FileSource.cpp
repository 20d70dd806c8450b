/*
 * Keeps the names of one folder's files that pass the attribute switches and a wildcard pattern.
 * The setters only store their value and mark the list stale; listCount() and list() read the
 * folder through readIfStale() before they answer, so several changes in a row cost one reading.
 */
#include "controls/FileSource.h"

namespace controls {

namespace {

// Classic wildcard match with backtracking over the last '*'; both texts already folded to one case.
bool wildcardMatch(QStringView name, QStringView pattern) {
    // starP is the place of the last '*', starN the name position up to which it has swallowed
    // text. For "abab" and "*ab", the first "ab" uses up the pattern too early, so the star takes
    // one character more, then another, and the second "ab" ends both texts together.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which also match nothing, may remain.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool matchesOne(const QString& foldedName, QString pattern) {
    pattern = pattern.trimmed();
    if (pattern.isEmpty())
        return false;
    // "*.*" stands for every name, with or without a dot.
    if (pattern == QLatin1String("*.*"))
        return true;
    return wildcardMatch(foldedName, pattern.toCaseFolded());
}

// Where the switch of an attribute is kept.
bool FileSwitches::*switchOf(FileAttribute attribute) {
    switch (attribute) {
    case FileAttribute::Archive:
        return &FileSwitches::archive;
    case FileAttribute::Hidden:
        return &FileSwitches::hidden;
    case FileAttribute::Normal:
        return &FileSwitches::normal;
    case FileAttribute::ReadOnly:
        return &FileSwitches::readOnly;
    case FileAttribute::System:
        return &FileSwitches::system;
    }
    // A new attribute needs its own case above, since reaching this point is undefined behaviour
    // in a release build.
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

bool matchesPattern(const QString& name, const QString& pattern) {
    // A blank pattern admits every name, but an empty part among several admits none: "*.txt;"
    // lists just the txt files.
    if (pattern.trimmed().isEmpty())
        return true;
    const QString folded = name.toCaseFolded();
    const QStringList parts = pattern.split(QLatin1Char(';'));
    for (const QString& part : parts)
        if (matchesOne(folded, part))
            return true;
    return false;
}

FileSource::FileSource(host::FileSystem& fileSystem, Switches switches)
    : fileSystem_(fileSystem)
    , switches_(switches) {}

void FileSource::setPath(const QString& folder) {
    // If the lookup throws, neither the path nor the stale mark changes.
    path_ = fileSystem_.folderText(folder, host::FolderMatch::Exact);
    stale_ = true;
}

void FileSource::setPattern(const QString& pattern) {
    pattern_ = pattern;
    stale_ = true;
}

void FileSource::setSwitch(FileAttribute attribute, bool on) {
    switches_.*switchOf(attribute) = on;
    stale_ = true;
}

void FileSource::setSwitches(const Switches& switches) {
    switches_ = switches;
    stale_ = true;
}

bool FileSource::switchOn(FileAttribute attribute) const {
    return switches_.*switchOf(attribute);
}

void FileSource::refresh() {
    stale_ = true;
}

int FileSource::listCount() {
    readIfStale();
    return static_cast<int>(names_.size());
}

QString FileSource::list(int index) {
    readIfStale();
    return index >= 0 && index < names_.size() ? names_.at(index) : QString();
}

bool FileSource::admits(const host::FileEntry& entry) const {
    // Hidden and system are vetoes that come before the read-only test: a hidden read-only file
    // needs both of its switches on.
    if (entry.hidden && !switches_.hidden)
        return false;
    if (entry.system && !switches_.system)
        return false;
    // Every file carries the archive attribute, so archive admits what is not read-only.
    if (entry.readOnly)
        return switches_.readOnly;
    return switches_.normal || switches_.archive;
}

void FileSource::readIfStale() {
    if (!stale_)
        return;
    // Names are gathered apart and swapped in at the end, so a reading that throws leaves the old
    // list still marked stale.
    QStringList names;
    if (!path_.isEmpty()) {
        // Read-only matters only where the switches admit read-only and other files differently.
        const bool readOnlyMatters = switches_.readOnly != (switches_.normal || switches_.archive);
        // With the default switches both kinds of file are admitted, so the detail is not needed
        // and entry.readOnly cannot change what admits() answers.
        const QList<host::FileEntry> entries = fileSystem_.fileEntries(
            path_, readOnlyMatters ? host::ReadOnlyDetail::Needed : host::ReadOnlyDetail::NotNeeded,
            betweenParts_);
        constexpr qsizetype entriesPerPart = 4096;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const host::FileEntry& entry = entries.at(i);
            if (admits(entry) && matchesPattern(entry.name, pattern_))
                names.append(entry.name);
            // Counts admitted and rejected entries alike: it runs after entry 4096, 8192 and so
            // on.
            if (betweenParts_ && (i + 1) % entriesPerPart == 0)
                betweenParts_();
        }
    }
    names_ = std::move(names);
    stale_ = false;
}

} // namespace controls
