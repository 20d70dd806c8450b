#pragma once

#include "controls/FolderCursor.h"

#include <QListWidget>

namespace controls {

// The visible folder list: from the drive root down to the current folder each folder as an open
// folder, then the current folder's subfolders indented under it. A click highlights an entry, a
// double click opens it. A press of the right or middle button does not move the highlight; every
// press is reported as mouseDown.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    DirListBox(host::FileSystem& fileSystem, QWidget* parent = nullptr);

    // Makes folder current and shows it; fails (and shows what it showed) when it cannot be read.
    void setPath(const QString& folder);
    const QString& path() const { return cursor_.path(); }
    void refresh();

    int listCount() const { return cursor_.listCount(); }
    // -1 the current folder, -2 its parent and so on up; 0 and up the subfolders.
    QString list(int index) const { return cursor_.list(index); }
    // The highlighted entry's index, -1 when the current folder (or nothing) is highlighted.
    int listIndex() const;

signals:
    // A mouse-button press: button 1 left, 2 right, 4 middle; shift 1 shift, 2 control, 4 alt.
    void mouseDown(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void open(QListWidgetItem* item);

    FolderCursor cursor_;
};

} // namespace controls
