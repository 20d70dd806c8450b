#pragma once

#include "host/FileSystem.h"

#include <QStringList>

#include <functional>

#include <array>

namespace controls {

enum class FileAttribute { Archive, Hidden, Normal, ReadOnly, System };

// Which attributes admit a file; the defaults are the toolkit's own.
struct FileSwitches {
    bool archive = true;
    bool hidden = false;
    bool normal = true;
    bool readOnly = true;
    bool system = false;

    // Every attribute admits: every file of the folder is listed.
    static constexpr FileSwitches all() { return {true, true, true, true, true}; }
};

// The files of one folder that match a pattern and the attribute switches, in list order.
// The folder is read again whenever the path, the pattern or a switch is set, and on refresh();
// the reading itself happens at the first look at the list after such a change.
class FileSource {
public:
    using Switches = FileSwitches;

    explicit FileSource(host::FileSystem& fileSystem, Switches switches = Switches());

    // Runs between the parts of a long reading of the folder, so that the window can stay alive while
    // a folder of many files is read; nothing runs by default.
    void setBetweenParts(std::function<void()> betweenParts) { betweenParts_ = std::move(betweenParts); }
    // Makes folder the source's folder; fails when it cannot be reached.
    void setPath(const QString& folder);
    const QString& path() const { return path_; }
    // "*" and "?" wildcards, several patterns separated by ";", ignoring case; empty means "*.*".
    void setPattern(const QString& pattern);
    const QString& pattern() const { return pattern_; }
    void setSwitch(FileAttribute attribute, bool on);
    void setSwitches(const Switches& switches);
    bool switchOn(FileAttribute attribute) const;
    void refresh();

    int listCount();
    QString list(int index);

private:
    void readIfStale();
    bool admits(const host::FileEntry& entry) const;

    host::FileSystem& fileSystem_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    Switches switches_;
    bool stale_ = true;
    QStringList names_;
    std::function<void()> betweenParts_;
};

// Whether name matches one of the ';'-separated wildcard patterns, ignoring case.
bool matchesPattern(const QString& name, const QString& pattern);

} // namespace controls
