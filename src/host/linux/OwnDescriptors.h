#pragma once

#include <array>

namespace host {

// The folder /proc/self/fd, held open for the life of the process: a descriptor is opened again
// through it by its one name, where "/proc/self/fd/N" would be four names for the kernel to follow,
// for every file copied. -1 where there is no /proc.
int ownDescriptorFolder();

// The name of a descriptor in that folder, written without allocating.
class DescriptorName {
public:
    explicit DescriptorName(int fd);
    const char* text() const { return text_.data(); }

private:
    std::array<char, 16> text_{};
};

} // namespace host
