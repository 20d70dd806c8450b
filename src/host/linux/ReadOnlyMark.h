#pragma once

namespace host {

// Makes an open file or folder read-only on a file system that shows permission bits of its own:
// where clearing the write bits it shows takes (the kernel's FAT and exFAT keep that as the read-only
// attribute), and for a file on NTFS through the attribute of its own, since ntfs-3g shows every bit
// whatever a file holds. A driver that offers neither (fusefat, exfat-fuse) leaves the file writable,
// which is no error.
void markReadOnly(int fd);

} // namespace host
