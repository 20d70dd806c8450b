#include "controls/TypingLimit.h"

#include <QLineEdit>

namespace controls {

TypingLimit::TypingLimit(QLineEdit* box, int maxLength)
    : QValidator(box)
    , maxLength_(maxLength)
    , shownLength_(static_cast<int>(box->text().size())) {
    connect(box, &QLineEdit::textChanged, this,
            [this](const QString& text) { shownLength_ = static_cast<int>(text.size()); });
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
    // An edit that lengthens a text past the bound is refused, any other is taken.
    if (input.size() > maxLength_ && input.size() > shownLength_)
        return Invalid;
    return Acceptable;
}

} // namespace controls
