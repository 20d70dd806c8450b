/*
 * Turns each call of the engine into a line of text and answers its questions from fields the test
 * sets. Every override hands its line to note, which stores it and then runs afterCall. The two
 * questions read their field only after that, so a callback can still change the answer to the
 * very call it was told of.
 */
#include "support/RecordingProgress.h"

namespace testing {

namespace {

QString pair(int done, int total) {
    return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

} // namespace

void RecordingProgress::note(const QString& line) {
    // Stored before the callback runs, so a call whose callback throws is still on record.
    calls.append(line);
    if (afterCall)
        afterCall(line);
}

QStringList RecordingProgress::only(std::initializer_list<const char*> kinds) const {
    QStringList lines;
    for (const QString& line : calls) {
        // The kind is the text before the first space: "files 3/7" gives "files". Without a space
        // indexOf returns -1, for which left gives the whole line, so "between" and "stop?" match
        // too.
        const QStringView kind = QStringView(line).left(line.indexOf(QLatin1Char(' ')));
        for (const char* wanted : kinds)
            if (kind == QLatin1StringView(wanted))
                lines.append(line);
    }
    return lines;
}

qsizetype RecordingProgress::times(const QString& line) const {
    // Compares whole lines: "files 1/2" does not count "files 1/20".
    return calls.count(line);
}

void RecordingProgress::showFolders(const QString& source, const QString& target) {
    note(QStringLiteral("folders ") + source + QStringLiteral(" -> ") + target);
}

void RecordingProgress::showFilesCopied(qint32 count) {
    note(QStringLiteral("count ") + QString::number(count));
}

void RecordingProgress::showFileProgress(int done, int total) {
    note(QStringLiteral("files ") + pair(done, total));
}

void RecordingProgress::showFolderProgress(int done, int total) {
    note(QStringLiteral("tree ") + pair(done, total));
}

void RecordingProgress::betweenFiles() {
    note(QStringLiteral("between"));
}

void RecordingProgress::insideFile() {
    note(QStringLiteral("inside"));
}

bool RecordingProgress::stopRequested() {
    note(QStringLiteral("stop?"));
    return stopPressed;
}

bool RecordingProgress::folderExcluded(int index) {
    note(QStringLiteral("marked? ") + QString::number(index));
    return marked.contains(index);
}

// The returned function keeps a reference to progress, which must outlive it, and its own copy of
// line. Given "stop?", it makes that same question answer true, and later ones as well, since
// nothing here clears stopPressed.
std::function<void(const QString&)> stopAt(RecordingProgress& progress, const QString& line) {
    return [&progress, line](const QString& noted) {
        if (noted == line)
            progress.stopPressed = true;
    };
}

} // namespace testing
