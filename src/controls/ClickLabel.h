#pragma once

#include <QLabel>

namespace controls {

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

} // namespace controls
