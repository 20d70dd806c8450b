#pragma once

#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "main/frmDravelin.h"
#include "main/layout.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cstddef>
#include <type_traits>

// How a row of the layout names the window's member that holds its control.
namespace layout {

namespace binding {

// What a member holds: one control, or a control array of them.
template <typename Member> struct Held {
    using Control = std::remove_pointer_t<Member>;
    static constexpr bool isArray = false;
};
template <typename T, std::size_t N> struct Held<std::array<T*, N>> {
    using Control = T;
    static constexpr bool isArray = true;
};

// Stops the program: the layout and the window disagree about a control, which no user can mend.
[[noreturn]] inline void mismatch(const QObject* made) {
    qFatal("The layout's control %s is not of the kind its member of the window holds",
           qPrintable(made->objectName()));
}

} // namespace binding

// The Binding that puts a control into the window member m: the member itself, or the place of a control
// array that the row's index gives.
template <auto m> void member(frmDravelin& window, QObject* made, int index) {
    auto& slot = window.*m;
    using Held = binding::Held<std::remove_reference_t<decltype(slot)>>;
    auto* control = qobject_cast<typename Held::Control*>(made);
    if (control == nullptr)
        binding::mismatch(made);
    if constexpr (Held::isArray) {
        if (index < 0 || static_cast<std::size_t>(index) >= slot.size())
            binding::mismatch(made);
        slot[static_cast<std::size_t>(index)] = control;
    } else {
        if (index >= 0)
            binding::mismatch(made);
        slot = control;
    }
}

} // namespace layout
