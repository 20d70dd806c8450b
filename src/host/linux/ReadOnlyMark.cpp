#include "host/linux/ReadOnlyMark.h"

#include <array>
#include <cstdint>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace host {

namespace {

// NTFS's attributes of a file, as ntfs-3g and the kernel's ntfs3 show them: four bytes, big-endian.
constexpr char ntfsAttributes[] = "system.ntfs_attrib_be";
constexpr std::uint32_t ntfsReadOnly = 0x1;

bool showsWritable(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

void setNtfsReadOnly(int fd) {
    std::array<unsigned char, 4> bytes{};
    if (::fgetxattr(fd, ntfsAttributes, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return;
    bytes[3] |= ntfsReadOnly;
    ::fsetxattr(fd, ntfsAttributes, bytes.data(), bytes.size(), XATTR_REPLACE);
}

} // namespace

void markReadOnly(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_mode & S_IWUSR) == 0)
        return;
    // The kernel's FAT takes a new mode only with the read and execute bits it shows already.
    ::fchmod(fd, st.st_mode & 07777 & ~mode_t{0222});
    // On a folder, NTFS's read-only attribute means something else to Windows.
    if (S_ISREG(st.st_mode) && showsWritable(fd))
        setNtfsReadOnly(fd);
}

} // namespace host
