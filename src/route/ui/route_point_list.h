#pragma once

#include <QListView>
#include <QStringList>

#include <optional>

namespace orvenil {

// The list box of the route editor: one line per route point, one line selectable at a time. Qt's own
// drag and drop moves a line within the list (its model makes the move); what the user asks of it with
// keys, and GPX files dropped on it, come out as signals.
class RoutePointList : public QListView {
    Q_OBJECT
public:
    explicit RoutePointList(QWidget* parent = nullptr);

    // Room for twelve lines.
    QSize sizeHint() const override;

    // The selected line, if one is.
    std::optional<int> selected_row() const;
    // The line the keyboard is at, selected or not, if there is one.
    std::optional<int> current_row() const;
    // Makes this line the current one and the only one selected.
    void select_only(int row);

signals:
    void delete_requested();
    void move_up_requested();
    void move_down_requested();
    // Local GPX files were dropped, in the order dropped.
    void files_dropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace orvenil
