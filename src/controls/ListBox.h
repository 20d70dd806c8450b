#pragma once

#include <QListWidget>

namespace controls {

// A list box that reports every mouse-button press with its button (1 left, 2 right, 4 middle),
// after the list's own handling of the press.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    // Which presses the list handles itself, and so let move its highlight.
    enum class HandledPresses { AnyButton, LeftButtonOnly };

    explicit ListBox(QWidget* parent = nullptr, HandledPresses handled = HandledPresses::AnyButton);

signals:
    // shift 1 shift, 2 control, 4 alt.
    void mouseDown(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    HandledPresses handled_;
};

} // namespace controls
