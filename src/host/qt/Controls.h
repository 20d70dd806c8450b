#pragma once

#include <QLabel>
#include <QListWidget>
#include <QTimer>

class QMouseEvent;

namespace host {

// A mouse press as the window's handlers take it: button 1 left, 2 right, 4 middle; shift 1 shift,
// 2 control, 4 alt.
int mouseButtonCode(const QMouseEvent& event);
int shiftCode(const QMouseEvent& event);

// A label that reports a click of the left button. It shows a path, so its text is plain, never markup.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A list box that reports every mouse-button press with its button (1 left, 2 right, 4 middle),
// after the list's own handling of the press.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void mouseDown(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// While it lives, the widget and its children are drawn at most every intervalMs milliseconds: a
// panel that changes after every small file would otherwise cost a repaint per file.
class PaintThrottle {
public:
    PaintThrottle(QWidget* widget, int intervalMs);
    ~PaintThrottle();
    PaintThrottle(const PaintThrottle&) = delete;
    PaintThrottle& operator=(const PaintThrottle&) = delete;

private:
    QWidget* widget_;
    QTimer* timer_;
};

} // namespace host
