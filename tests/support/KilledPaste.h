#pragma once

// A tree paste in a child process, killed (SIGKILL) halfway through its big file: what the tests of a
// killed copy share. The test program is its own child: its main hands the child's arguments to
// pasteUntilKilled.

#include <QString>
#include <QtGlobal>

namespace testing {

// The switch that makes a test program the child.
inline constexpr const char* killedPasteSwitch = "--paste-until-killed";

// In the child: pastes the tree c:\src to d:\dst replacing, the drives standing at the native folders
// given, copyThreads copies at once; once a file of bigBytes is half copied it says "halfway" on its
// standard output and waits there to be killed. Gives 1 should it ever end.
int pasteUntilKilled(const char* driveC, const char* driveD, qint64 bigBytes, int copyThreads);

// In the test: starts the program as that child on the native folders of c: and d:, and kills it once
// it said "halfway". Gives what went wrong, or an empty text.
QString pasteAndKillHalfway(const QString& driveC, const QString& driveD);

} // namespace testing
