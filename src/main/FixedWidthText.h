#pragma once

#include <QString>

// A text of exactly N characters: a longer text keeps its first N, a shorter one is padded with blanks.
template <int N> class FixedWidthText {
public:
    FixedWidthText() = default;
    FixedWidthText(const QString& text) { *this = text; } // NOLINT: stores like an assignment
    FixedWidthText& operator=(const QString& text) {
        text_ = text.left(N).leftJustified(N, QLatin1Char(' '));
        return *this;
    }
    operator const QString&() const { return text_; }
    const QString& text() const { return text_; }

private:
    QString text_ = QString(N, QLatin1Char(' '));
};
