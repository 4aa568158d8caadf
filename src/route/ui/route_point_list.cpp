#include "route/ui/route_point_list.h"

#include "ui/dropped_files.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <optional>

namespace orvenil {
namespace {

constexpr int visible_lines = 12;
const QString line_mime_type = QStringLiteral("application/x-orvenil-route-line");
const QString uri_list_mime_type = QStringLiteral("text/uri-list");

// Each point keeps to one line: a line break inside a name shows as a return sign instead of splitting the
// line (and, with lines of one fixed height, being cut off). The line's own text stays unchanged.
class SingleLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale&) const override {
        QString text = value.toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QChar line_break :
             {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
            text.replace(line_break, QChar(u'\u21B5'));
        }
        return text;
    }
};

} // namespace

RoutePointList::RoutePointList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // All lines are one text line high: the view then need not measure tens of thousands of them.
    setUniformItemSizes(true);
    setItemDelegate(new SingleLineDelegate(this));
    setStyleSheet(QStringLiteral("QListWidget::item { padding: 1px 4px; }"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QSize RoutePointList::sizeHint() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ay");
    const int line_height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    return {QListWidget::sizeHint().width(), visible_lines * line_height + 2 * frameWidth()};
}

std::optional<int> RoutePointList::selected_row() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return selected.front().row();
}

std::unique_ptr<QMimeData> RoutePointList::drag_data(int row) const {
    auto data = std::make_unique<QMimeData>();
    data->setData(line_mime_type, drag_token_.toRfc4122() + QByteArray::number(row));
    return data;
}

std::optional<int> RoutePointList::dragged_row(const QMimeData& data) const {
    if (!data.hasFormat(line_mime_type)) {
        return std::nullopt;
    }
    const QByteArray payload = data.data(line_mime_type);
    const QByteArray token = drag_token_.toRfc4122();
    if (!payload.startsWith(token)) {
        return std::nullopt;
    }
    bool ok = false;
    const int row = payload.mid(token.size()).toInt(&ok);
    if (!ok || row < 0 || row >= count()) {
        return std::nullopt;
    }
    return row;
}

void RoutePointList::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        emit delete_requested();
    } else if (event->key() == Qt::Key_Up && modifiers == Qt::AltModifier) {
        emit move_up_requested();
    } else if (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier) {
        emit move_down_requested();
    } else {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

QStringList RoutePointList::mimeTypes() const {
    return {line_mime_type, uri_list_mime_type};
}

// The drag carries only the line's number; the move itself is made by the editor when the line is dropped,
// so the view never removes the dragged line on its own.
void RoutePointList::startDrag(Qt::DropActions) {
    const std::optional<int> row = selected_row();
    if (!row) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(drag_data(*row).release());
    const QRect line = visualRect(model()->index(*row, 0));
    drag->setPixmap(viewport()->grab(line));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - line.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void RoutePointList::dragEnterEvent(QDragEnterEvent* event) {
    if (dragged_row(*event->mimeData())) {
        QListWidget::dragEnterEvent(event); // the drop indicator between lines
    }
    answer_drag(event);
}

void RoutePointList::dragMoveEvent(QDragMoveEvent* event) {
    if (dragged_row(*event->mimeData())) {
        QListWidget::dragMoveEvent(event); // the drop indicator and scrolling near the edges
    }
    answer_drag(event);
}

// A drag over the list is taken when it moves one of the list's own lines or brings GPX files to load.
void RoutePointList::answer_drag(QDragMoveEvent* event) const {
    if (dragged_row(*event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (!dropped_gpx_files(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void RoutePointList::dropEvent(QDropEvent* event) {
    if (const std::optional<int> from = dragged_row(*event->mimeData())) {
        const int gap = drop_gap(event->position().toPoint());
        const int to = gap > *from ? gap - 1 : gap;
        end_drag_state();
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (to != *from) {
            emit move_requested(*from, to);
        }
        return;
    }
    const QStringList files = dropped_gpx_files(*event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit files_dropped(files);
}

// The place between lines nearest the pointer, 0 to count(): above a line's middle means before it.
int RoutePointList::drop_gap(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return count();
    }
    return position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void RoutePointList::end_drag_state() {
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

} // namespace orvenil
