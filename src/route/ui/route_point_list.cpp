#include "route/ui/route_point_list.h"

#include "ui/dropped_files.h"
#include "ui/theme.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <optional>

namespace orvenil {
namespace {

constexpr int visible_lines = 12;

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

bool brings_gpx_files(const QDropEvent& event) {
    return !dropped_gpx_files(*event.mimeData()).isEmpty();
}

} // namespace

RoutePointList::RoutePointList(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // All lines are one text line high: the view then need not measure tens of thousands of them.
    setUniformItemSizes(true);
    setItemDelegate(new SingleLineDelegate(this));
    // The theme marks the focus of its list widgets only; this list shows it as they do.
    setStyleSheet(
        QStringLiteral("QListView::item { padding: 1px 4px; } QListView:focus { border-color: %1; }")
            .arg(theme::primary.name()));
    // Qt takes only the drags this very list started, so a line of another list or program is refused.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

QSize RoutePointList::sizeHint() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ay");
    const int line_height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    return {QListView::sizeHint().width(), visible_lines * line_height + 2 * frameWidth()};
}

std::optional<int> RoutePointList::selected_row() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return selected.front().row();
}

std::optional<int> RoutePointList::current_row() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return current.row();
}

void RoutePointList::select_only(int row) {
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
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
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// GPX files from elsewhere are taken here; every other drag is Qt's to take or refuse.
void RoutePointList::dragEnterEvent(QDragEnterEvent* event) {
    if (brings_gpx_files(*event)) {
        event->acceptProposedAction();
    } else {
        QListView::dragEnterEvent(event);
    }
}

void RoutePointList::dragMoveEvent(QDragMoveEvent* event) {
    if (brings_gpx_files(*event)) {
        event->acceptProposedAction();
    } else {
        QListView::dragMoveEvent(event);
    }
}

void RoutePointList::dropEvent(QDropEvent* event) {
    const QStringList files = dropped_gpx_files(*event->mimeData());
    if (files.isEmpty()) {
        QListView::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    emit files_dropped(files);
}

} // namespace orvenil
