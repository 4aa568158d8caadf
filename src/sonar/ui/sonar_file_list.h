#pragma once

// The sonar tab's list of chosen files: room for six lines, GPX files dropped on it, and the selected ones
// taken off it.

#include <QListWidget>

#include <functional>

namespace orvenil {

// The list asks for room for six lines and grows with the panel. It takes GPX files dropped on it and passes
// them on; the selected files can be taken off it (Delete, or its context menu).
class SonarFileList : public QListWidget {
public:
    SonarFileList(QWidget* parent, std::function<void(const QStringList&)> add, std::function<void()> remove);

    QSize sizeHint() const override;

protected:
    // As the route editor's list takes it: the key while the list has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static void answer_drag(QDragMoveEvent* event);

    std::function<void(const QStringList&)> add_;
    std::function<void()> remove_;
};

} // namespace orvenil
