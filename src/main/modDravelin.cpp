#include "main/modDravelin.h"

#include "main/frmDravelin.h"

namespace modDravelin {

void MakePathWithBackslashSub() {
    QString& path = frmDravelin::instance().PathWithBackslash;
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
}

} // namespace modDravelin
