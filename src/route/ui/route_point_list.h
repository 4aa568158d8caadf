#pragma once

#include <QListWidget>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class QMimeData;

namespace orvenil {

// The list box of the route editor: one line per route point, one line selectable at a time. It changes no
// line by itself; what the user asks of it with keys or the mouse comes out as signals, so that the editor
// keeps its points and these lines in step.
class RoutePointList : public QListWidget {
    Q_OBJECT
public:
    explicit RoutePointList(QWidget* parent = nullptr);

    // Room for twelve lines.
    QSize sizeHint() const override;

    // The selected line, if one is.
    std::optional<int> selected_row() const;

    // What a drag of this line carries. Only the list that made it accepts it as a move.
    std::unique_ptr<QMimeData> drag_data(int row) const;

signals:
    void delete_requested();
    void move_up_requested();
    void move_down_requested();
    // A line was dragged from `from` to end up at `to`.
    void move_requested(int from, int to);
    // Local GPX files were dropped, in the order dropped.
    void files_dropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supported_actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<int> dragged_row(const QMimeData& data) const;
    void answer_drag(QDragMoveEvent* event) const;
    int drop_gap(const QPoint& position) const;
    void end_drag_state();

    const QUuid drag_token_ = QUuid::createUuid();
};

} // namespace orvenil
