#!/usr/bin/env bash
# Includes point one way: the host services include none of the layers above them; the controls and
# the copy engine, side by side, only the host interfaces; the window's subsystems (panes, copy) use
# main and never each other, and main uses neither. Only the program's main() and the tests pick the
# machine's realisations of the host. The engine is built with Qt Core's headers alone, so <QWidget>
# does not compile there; <QtWidgets/QWidget> would, through the folder all Qt modules share, hence the
# check below.
#   layering.sh <source root>
set -euo pipefail
cd "$1/src"
status=0

# forbid <folder> <pattern of the include paths its files must not use> <why> [grep options]
forbid() {
    local found
    found=$(grep -rnE "^#include \"$2" "$1" --include='*.h' --include='*.cpp' "${@:4}") || return 0
    echo "$3:"
    echo "$found"
    status=1
}

realisation='host/(linux|qt|testing)/'
forbid host "(controls|engine|main|panes|copy)/" "the host services include a layer above them"
forbid controls "(engine|main|panes|copy)/|$realisation" "a control includes more than the host interfaces"
forbid engine "(controls|main|panes|copy)/|$realisation" "the copy engine includes more than the host interfaces"
found=$(grep -rnE "^#include <Qt(Gui|Widgets)/" engine host/*.h host/*.cpp) && {
    echo "the copy engine or the host interfaces include a Qt module beyond Qt Core:"
    echo "$found"
    status=1
}
forbid main "(panes|copy)/|$realisation" "main includes a subsystem, or a realisation outside main()" \
    --exclude=main.cpp
forbid panes "copy/|$realisation" "the panes include the copy subsystem or a realisation"
forbid copy "panes/|$realisation" "the copy subsystem includes the panes or a realisation"
exit $status
