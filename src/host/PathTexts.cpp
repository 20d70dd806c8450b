#include "host/PathTexts.h"

namespace host {

namespace {

constexpr QChar kBackslash = QLatin1Char('\\');

} // namespace

QString joinPath(const QString& folder, const QString& name) {
    // Made to its exact size: a scan keeps one such text for every folder of the tree.
    const bool separated = folder.endsWith(kBackslash);
    QString path;
    path.reserve(folder.size() + (separated ? 0 : 1) + name.size());
    path += folder;
    if (!separated)
        path += kBackslash;
    path += name;
    return path;
}

bool isSameOrBelowByText(QStringView inner, QStringView outer) {
    if (!inner.startsWith(outer))
        return false;
    return inner.size() == outer.size() || outer.endsWith(kBackslash) || inner.at(outer.size()) == kBackslash;
}

} // namespace host
