#pragma once

#include <QValidator>

class QLineEdit;

namespace controls {

// Bounds what a person types into a text box, not what the program shows there: a text box whose
// maximum length Qt knew would cut off a path the program puts in it. A text already longer than the
// bound (put there by the program) can be shortened but not lengthened.
class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* box, int maxLength);

    State validate(QString& input, int& pos) const override;

private:
    int maxLength_;
    // The length of the text the box showed before the edit being validated: the box itself already
    // holds the edited text when it asks.
    int shownLength_ = 0;
};

} // namespace controls
