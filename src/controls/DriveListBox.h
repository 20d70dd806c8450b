#pragma once

#include <QListWidget>

namespace controls {

// A drive list. Its marked entry changes only by a click of the left button or by the keyboard, and
// both report a click: a person who walks the list with the arrow keys expects the pane to follow as
// it does for the mouse. A press of another button leaves the mark where it was. Marking an entry
// from the program (setCurrentRow) reports nothing.
class DriveListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace controls
