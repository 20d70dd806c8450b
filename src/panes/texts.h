#pragma once

#include <QLocale>
#include <QString>

// How the panes write figures, times and drive messages.
namespace panes {

// A byte count in whole kilobytes (1024 bytes, rounded to the nearest, halves away from zero), with the
// locale's digit grouping: 80 000 000 000 gives "78,125,000" or "78.125.000".
QString kilobyteText(qint64 bytes, const QLocale& locale = QLocale::system());

// A file time (seconds since the epoch) as local time: the locale's short date, then the time with seconds.
QString fileTimeText(qint64 secondsSinceEpoch, const QLocale& locale = QLocale::system());

// The message of a drive that cannot be shown; station is the drive's root as the user chose it ("e:\").
QString stationMessage(const QString& station);

} // namespace panes
