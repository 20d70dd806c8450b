#pragma once

namespace host {

// Shuts every socket of the process for both directions, the descriptors staying open: the display
// server and the buses hear at once that the program has gone. Called just before the program ends,
// since a thread that waits on a drive which does not answer (a share whose server stopped) keeps the
// process, and every connection it holds, until the drive answers: its window would stay on the
// screen, dead. Files are left alone; closing one on such a drive would wait as well.
void shutEverySocket();

} // namespace host
