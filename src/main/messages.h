#pragma once

#include <QString>

// The title of every message box of the program, the paste command's refusal excepted.
inline QString messageTitle() {
    return QStringLiteral("Zelvarin");
}
