#pragma once

// The route's points, held once: the rows the route editor's list shows, moves and drags.

#include "gpx/point_record.h"

#include <QAbstractListModel>

#include <vector>

namespace orvenil {

// One row per point, in route order; row k shows point k. The editor changes the rows only through
// insert_points, take_points and relocate, each inside a step of its undo history.
class RoutePointModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<PointRecord>& points() const { return points_; }

    void insert_points(int at, std::vector<PointRecord> points);
    std::vector<PointRecord> take_points(int at, int count);
    // Moves one point to index `to`; the others keep their order.
    void relocate(int from, int to);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    // The view's drop of a dragged line asks here for one row to go before `destination_child`; the move
    // itself comes back through relocate once the editor has made it a step of its history.
    bool moveRows(const QModelIndex& source_parent, int source_row, int count,
                  const QModelIndex& destination_parent, int destination_child) override;
    // A line is only ever moved, never copied in: a dragged line that moveRows did not take is refused.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    void move_requested(int from, int to);

private:
    std::vector<PointRecord> points_;
};

} // namespace orvenil
