#pragma once

#include "gpx/point_record.h"

#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <vector>

class QHBoxLayout;

namespace orvenil {

class RoutePointList;

// The panel of the tab "Редактор маршрутов": an ordered list of route points gathered from GPX files and
// typed in by hand, which the user prunes and reorders and saves as a CSV table or a GPX route. Line k of
// the list box always shows point k.
class RouteEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit RouteEditorFrame(QWidget* parent = nullptr);

    // The route, in route order.
    const std::vector<PointRecord>& all_points() const { return all_points_; }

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
    void append_points(std::vector<PointRecord> points);

    std::vector<PointRecord> all_points_;
    RoutePointList* listbox_ = nullptr;
};

} // namespace orvenil
