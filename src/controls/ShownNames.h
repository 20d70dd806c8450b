#pragma once

#include <QStyledItemDelegate>

namespace controls {

// A name with a backslash or with bytes that are not UTF-8 reaches the program as a text with
// characters of a private-use range, so that it maps back to the very same bytes. No font draws those
// characters; most draw nothing at all, which reads as a blank. What a list paints shows a visible
// stand-in instead: "∖" for a backslash, "�" for any other character of that range. Only the painting
// changes: the text an entry holds, and which the program reads back as a name, stays the real one.
QString shownName(const QString& text);

// Paints the texts of a list or list view through shownName().
class ShownNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace controls
