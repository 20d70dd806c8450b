#pragma once

#include <QByteArray>

namespace host {

// How many processors the process may keep busy: those it may run on (its affinity), within the share
// that the cgroups it runs in give it (cgroup v2's cpu.max, the tightest on the way up), at least one.
int usableProcessors();
// The processors of a cpu.max text ("max 100000", or a quota and a period in microseconds: "150000
// 100000" is one and a half, so two) within allowed; allowed where the text sets no limit or makes no
// sense.
int processorsWithinQuota(int allowed, const QByteArray& cpuMax);

// Raises the process's soft limit of open descriptors to its hard limit: a paste holds a few open per
// copy under way, and the usual soft limit of 1,024 is a relic of select(), which the program does not
// use. The table of descriptors is grown at once to what a paste may hold: call it before any thread.
void raiseDescriptorLimit();

} // namespace host
