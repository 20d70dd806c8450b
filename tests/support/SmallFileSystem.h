#pragma once

#include <QByteArray>
#include <QString>

namespace testing {

// A file system of its own, of a few kilobytes or megabytes (tmpfs), mounted on a folder for one test:
// a full disk, or a second file system inside a target. Mounting needs root, as CI has it; elsewhere
// whyNot() says so and the test skips.
class SmallFileSystem {
public:
    // The folder is made where it is missing; size as mount takes it ("64k", "8m").
    SmallFileSystem(const QString& folder, const char* size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const QString& whyNot() const { return why_; }

private:
    QByteArray folder_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testing
