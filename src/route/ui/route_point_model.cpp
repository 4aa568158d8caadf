#include "route/ui/route_point_model.h"

#include "route/core/route_table.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace orvenil {

static_assert(std::is_nothrow_move_constructible_v<PointRecord> &&
              std::is_nothrow_move_assignable_v<PointRecord>);

// The room is made first: a failure to get it leaves the route and its rows as they were, and with the room
// there the points' moves cannot fail.
void RoutePointModel::insert_points(int at, std::vector<PointRecord> points) {
    if (points.empty()) {
        return;
    }
    if (points_.capacity() - points_.size() < points.size()) {
        points_.reserve(std::max(points_.size() + points.size(), 2 * points_.size()));
    }
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(points.size()) - 1);
    points_.insert(points_.begin() + at, std::make_move_iterator(points.begin()),
                   std::make_move_iterator(points.end()));
    endInsertRows();
}

std::vector<PointRecord> RoutePointModel::take_points(int at, int count) {
    const auto first = points_.begin() + at;
    std::vector<PointRecord> taken(std::make_move_iterator(first), std::make_move_iterator(first + count));
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    points_.erase(first, first + count);
    endRemoveRows();
    return taken;
}

void RoutePointModel::relocate(int from, int to) {
    // Qt names the place of a moved row by the row it goes before, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
    const auto first = points_.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    endMoveRows();
}

int RoutePointModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(points_.size());
}

// The line is made when it is shown, so only the visible lines of a long route are ever formatted.
QVariant RoutePointModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return QString::fromStdString(format_point_display(points_[static_cast<std::size_t>(index.row())]));
}

// Lines are dragged, and dropped between lines rather than onto one.
Qt::ItemFlags RoutePointModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

Qt::DropActions RoutePointModel::supportedDropActions() const {
    return Qt::MoveAction;
}

bool RoutePointModel::moveRows(const QModelIndex& source_parent, int source_row, int count,
                               const QModelIndex& destination_parent, int destination_child) {
    const int size = rowCount();
    if (source_parent.isValid() || destination_parent.isValid() || count != 1 || source_row < 0 ||
        source_row >= size || destination_child < 0 || destination_child > size) {
        return false;
    }
    const int to = destination_child > source_row ? destination_child - 1 : destination_child;
    if (to != source_row) {
        emit move_requested(source_row, to);
    }
    return true;
}

bool RoutePointModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) {
    return false;
}

} // namespace orvenil
