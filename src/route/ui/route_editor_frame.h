#pragma once

#include "gpx/point_record.h"

#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <vector>

class QHBoxLayout;
class QUndoStack;

namespace orvenil {

class RoutePointList;
class RoutePointModel;

// The panel of the tab "Редактор маршрутов": an ordered list of route points gathered from GPX files and
// typed in by hand, which the user prunes and reorders and saves as a CSV table or a GPX route. The points
// are kept once, in the list box's model; line k shows point k.
class RouteEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit RouteEditorFrame(QWidget* parent = nullptr);

    // The route, in route order.
    const std::vector<PointRecord>& all_points() const;
    // The changes to the route, to undo (Ctrl+Z) and redo (Ctrl+Shift+Z, Ctrl+Y): deletions, moves and
    // added points (loaded, dropped or typed in).
    QUndoStack* undo_stack() const { return undo_stack_; }

public slots:
    void load_gpx();
    void add_point_manually();
    void delete_point();
    void move_up();
    void move_down();
    void save_csv();
    void save_route_gpx();

    // Reads the files in order and appends their points, one report per file, as "Загрузить GPX" does.
    void load_gpx_files(const QStringList& paths);
    // Moves one point to a new place; the others keep their order. The moved line is then the only one
    // selected.
    void move_point(int from, int to);

private:
    struct ButtonDefinition {
        const char* caption;
        const char* operation;
        void (RouteEditorFrame::*slot)();
    };
    void add_buttons(QHBoxLayout* row, std::initializer_list<ButtonDefinition> buttons);
    void add_undo_keys();
    // The line the buttons and keys act on: the selected one, or after a deletion the line that followed.
    std::optional<int> acted_row() const;
    void append_points(std::vector<PointRecord> points);

    void relocate_point(int from, int to);
    void leave_no_line_selected();

    RoutePointModel* points_ = nullptr;
    RoutePointList* listbox_ = nullptr;
    QUndoStack* undo_stack_ = nullptr;
    // Whether the list's current line is the one that followed a deleted line, with nothing selected since.
    bool after_deletion_ = false;
};

} // namespace orvenil
