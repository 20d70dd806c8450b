/*
 * Reads the local time of day in seconds: 01:00:00.250 gives 3600.25.
 */
#include "host/qt/SystemClock.h"

#include <QTime>

namespace host {

double SystemClock::secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

} // namespace host
