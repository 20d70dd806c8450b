#pragma once

#include <QString>

namespace bench {

// folders folders of files files each, every file of size bytes.
void generateTree(const QString& root, int folders, int files, qint64 size);
// A tree width wide and depth deep below root (width + width^2 + ... folders).
void generateFolders(const QString& root, int width, int depth);
// One file of size bytes.
void generateFile(const QString& path, qint64 size);

} // namespace bench
