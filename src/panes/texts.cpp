#include "panes/texts.h"

#include <QDateTime>

#include <cmath>

namespace panes {

QString kilobyteText(qint64 bytes, const QLocale& locale) {
    const double kilobytes = static_cast<double>(bytes) / 1024.0;
    return locale.toString(static_cast<qint64>(std::llround(kilobytes)));
}

namespace {

// The locale's short time format, with seconds added after the minutes where it has none.
QString timeFormatWithSeconds(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1Char('s')))
        return format;
    const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
    if (minutes < 0)
        return format;
    // The separator the locale puts before the minutes goes before the seconds too.
    const QString separator = minutes > 0 ? QString(format.at(minutes - 1)) : QStringLiteral(":");
    format.insert(minutes + 2, separator + QStringLiteral("ss"));
    return format;
}

} // namespace

QString fileTimeText(qint64 secondsSinceEpoch, const QLocale& locale) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time.time(), timeFormatWithSeconds(locale));
}

QString stationMessage(const QString& station) {
    return QStringLiteral("Het station ") + station + QStringLiteral(" is niet beschikbaar!");
}

} // namespace panes
