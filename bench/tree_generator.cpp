/*
 * Writes test trees whose contents come from a generator with fixed seeds, so the same arguments
 * produce the same bytes on every run. A file that cannot be opened ends the process through
 * qFatal.
 */
#include "tree_generator.h"

#include <QDir>
#include <QFile>

#include <random>

namespace bench {

namespace {

QByteArray randomBytes(qint64 size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(random());
    return bytes;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The seed numbers the files across folders: with 10 files per folder, map002/file003.dat gets
// seed 23, so neighbouring files differ in content.
void generateTree(const QString& root, int folders, int files, qint64 size) {
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/map%1").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i)
            write(folder + QStringLiteral("/file%1.dat").arg(i, 3, 10, QLatin1Char('0')),
                  randomBytes(size, static_cast<unsigned>(f * files + i)));
    }
}

// Recurses with depth reduced by one until it reaches 0: width 2 and depth 2 give 2 + 4 folders
// below root.
void generateFolders(const QString& root, int width, int depth) {
    QDir().mkpath(root);
    if (depth == 0)
        return;
    for (int i = 0; i < width; ++i)
        generateFolders(root + QStringLiteral("/d%1").arg(i), width, depth - 1);
}

void generateFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray chunk = randomBytes(1 << 20, 7);
    // The same chunk is repeated and the last write trimmed: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    for (qint64 written = 0; written < size; written += chunk.size())
        file.write(chunk.constData(), qMin<qint64>(chunk.size(), size - written));
}

} // namespace bench
