#pragma once

#include <QString>
#include <QStringView>

// Drive-letter path texts as the program writes them: "c:\" for a root, "c:\home\anna" below it.
namespace host {

// Joins a folder text and a name with one backslash.
QString joinPath(const QString& folder, const QString& name);

// Whether inner is outer or lies below it by text alone, comparing whole components: c:\data2 is not
// inside c:\data.
bool isSameOrBelowByText(QStringView inner, QStringView outer);

} // namespace host
