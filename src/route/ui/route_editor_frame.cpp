/*
 * Builds the route panel and carries out what its buttons, list and keys ask for. The points live
 * in the model; adding, deleting and moving them is done by commands pushed on one undo stack,
 * which hold row numbers and, for points out of the route, the points themselves. Those rows stay
 * right because the stack undoes and redoes in strict order, so a change made past the stack would
 * break them. The buttons act on the selected line or, just after a deletion, on the current one.
 * Saving reads the model and leaves the stack alone.
 */
#include "route/ui/route_editor_frame.h"

#include "gpx/gpx_reader.h"
#include "route/core/route_messages.h"
#include "route/core/route_table.h"
#include "route/ui/add_point_dialog.h"
#include "route/ui/route_point_list.h"
#include "route/ui/route_point_model.h"
#include "ui/busy_cursor.h"
#include "ui/dialogs.h"
#include "ui/paths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace orvenil {
namespace {

constexpr int side_margin = 10;
constexpr int row_padding = 5;
constexpr int button_padding = 5;

const QString success_title = QStringLiteral("Успех");
const QString error_title = QStringLiteral("Ошибка");

// The length is passed along because a string_view need not end in a zero byte.
QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A row of buttons spanning the panel: 10 px at the sides and 5 px around each button.
QHBoxLayout* make_button_row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(side_margin + button_padding, row_padding, side_margin + button_padding,
                            row_padding);
    // Two neighbours bring 5 px each, so the gap is 10; the outer margins add the same 5 to the
    // panel's 10, giving 15.
    row->setSpacing(2 * button_padding);
    return row;
}

// One change to the route: what it does, done at once when pushed, and how it is taken back.
class RouteCommand final : public QUndoCommand {
public:
    // The two functions run in turn, redo first, and each must start from the state the other
    // left. Pushing already runs redo, so the caller must not make the change itself as well.
    RouteCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { redo_(); }
    void undo() override { undo_(); }

private:
    std::function<void()> redo_;
    std::function<void()> undo_;
};

} // namespace

RouteEditorFrame::RouteEditorFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* label = new QLabel(QStringLiteral("Точки маршрута:"), this);
    label->setObjectName(QStringLiteral("route_label"));
    label->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    layout->addSpacing(side_margin);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addSpacing(row_padding);

    points_ = new RoutePointModel(this);
    listbox_ = new RoutePointList(this);
    listbox_->setObjectName(QStringLiteral("listbox"));
    // Must come before the selectionModel() connection below: setting a model gives the view a new
    // selection model, and a connection to the earlier one would hear nothing.
    listbox_->setModel(points_);
    auto* list_cell = new QVBoxLayout;
    list_cell->setContentsMargins(side_margin, row_padding, side_margin, row_padding);
    list_cell->addWidget(listbox_);
    layout->addLayout(list_cell, 1);

    // From the left edge; the save buttons from the right edge, the GPX one outermost.
    QHBoxLayout* file_row = make_button_row();
    add_buttons(file_row, {{"Загрузить GPX", "load_gpx", &RouteEditorFrame::load_gpx},
                           {"Добавить вручную", "add_point_manually", &RouteEditorFrame::add_point_manually},
                           {"Удалить", "delete_point", &RouteEditorFrame::delete_point}});
    file_row->addStretch(1);
    add_buttons(file_row, {{"Сохранить CSV", "save_csv", &RouteEditorFrame::save_csv},
                           {"Сохранить маршрут (GPX)", "save_route_gpx", &RouteEditorFrame::save_route_gpx}});
    layout->addLayout(file_row);

    QHBoxLayout* move_row = make_button_row();
    add_buttons(move_row, {{"↑ Вверх", "move_up", &RouteEditorFrame::move_up},
                           {"↓ Вниз", "move_down", &RouteEditorFrame::move_down}});
    move_row->addStretch(1);
    layout->addLayout(move_row);

    connect(listbox_, &RoutePointList::delete_requested, this, &RouteEditorFrame::delete_point);
    connect(listbox_, &RoutePointList::move_up_requested, this, &RouteEditorFrame::move_up);
    connect(listbox_, &RoutePointList::move_down_requested, this, &RouteEditorFrame::move_down);
    // A dragged line's move is made at once, before the drop returns, as Qt's view expects of moveRows.
    connect(points_, &RoutePointModel::move_requested, this, &RouteEditorFrame::move_point);
    // After the drop has finished: the reports of the loading must not hold up the program the files were
    // dragged from.
    connect(listbox_, &RoutePointList::files_dropped, this, &RouteEditorFrame::load_gpx_files,
            Qt::QueuedConnection);
    // A selected line ends the state after a deletion. Clearing the selection also fires this
    // signal, but then no row is selected and the flag stays as it is.
    connect(listbox_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (listbox_->selected_row()) {
            after_deletion_ = false;
        }
    });
    add_undo_keys();
}

// The keys act anywhere in the panel, not while the focus is in the log or another tab.
void RouteEditorFrame::add_undo_keys() {
    // Made at the end of the constructor, before any handler can run; the handlers that change the
    // route push on it without a check.
    undo_stack_ = new QUndoStack(this);
    const struct {
        QKeySequence keys;
        void (QUndoStack::*step)();
    } bindings[] = {{QKeySequence(Qt::CTRL | Qt::Key_Z), &QUndoStack::undo},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &QUndoStack::redo},
                    {QKeySequence(Qt::CTRL | Qt::Key_Y), &QUndoStack::redo}};
    for (const auto& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, undo_stack_, binding.step);
    }
}

void RouteEditorFrame::add_buttons(QHBoxLayout* row, std::initializer_list<ButtonDefinition> buttons) {
    for (const ButtonDefinition& definition : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(definition.caption), this);
        button->setObjectName(QString::fromLatin1(definition.operation));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, definition.slot);
        row->addWidget(button);
    }
}

// A reference into the model, not a copy: it shows later changes to the route.
const std::vector<PointRecord>& RouteEditorFrame::all_points() const {
    return points_->points();
}

void RouteEditorFrame::load_gpx() {
    const FileDialogPlace place(QStringLiteral("route_files"));
    const QStringList paths =
        dialogs().open_files(this, {{QStringLiteral("GPX files"), QStringLiteral("*.gpx")}});
    load_gpx_files(paths);
}

// Each file is read and reported by itself, so one that fails does not stop the rest. With files
// of 0, 12 and 5 points the macro opens at the second, and one undo takes back all 17 points.
void RouteEditorFrame::load_gpx_files(const QStringList& paths) {
    // The files of one drop or one load are one step to undo; none when no file gave a point.
    bool step_open = false;
    for (const QString& path : paths) {
        // Holds the error until the inner block has ended and the busy cursor object is gone; the
        // message box is opened after that.
        std::optional<QString> failure;
        std::size_t loaded = 0;
        {
            // A file of many points takes a moment to read and list.
            const BusyCursor busy(Qt::WaitCursor);
            try {
                std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(path_from_qstring(path));
                // Counted before the vector is moved into append_points, since a moved-from vector
                // no longer tells the size.
                loaded = points.size();
                // Opened at the first file with points, because a macro without commands would
                // still be a step in the undo history.
                if (loaded > 0 && !step_open) {
                    undo_stack_->beginMacro(QStringLiteral("Добавление точек"));
                    step_open = true;
                }
                append_points(std::move(points));
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
        }
        if (failure) {
            dialogs().error(this, error_title, *failure);
        } else {
            dialogs().information(this, success_title, QStringLiteral("Загружено %1 точек").arg(loaded));
        }
    }
    if (step_open) {
        // Reached even when a later file failed, as its exception was caught in the loop. A macro
        // left open would keep undo from working.
        undo_stack_->endMacro();
    }
}

void RouteEditorFrame::add_point_manually() {
    AddPointDialog dialog(this);
    if (dialogs().exec(dialog) == QDialog::Accepted && dialog.result) {
        append_points({*dialog.result});
    }
}

// The line that delete, up and down act on. A selected line wins; the current line counts just
// after a deletion, so pressing delete again goes on down the route. Otherwise there is none and
// the callers do nothing.
std::optional<int> RouteEditorFrame::acted_row() const {
    if (const std::optional<int> row = listbox_->selected_row()) {
        return row;
    }
    if (after_deletion_) {
        return listbox_->current_row();
    }
    return std::nullopt;
}

void RouteEditorFrame::delete_point() {
    const std::optional<int> row = acted_row();
    if (!row) {
        return;
    }
    const int at = *row;
    // Shared by both functions: redo fills it with the point taken out, undo moves the point back
    // into the route. The shared pointer also keeps the functions copyable, as std::function
    // requires.
    auto deleted = std::make_shared<std::vector<PointRecord>>();
    undo_stack_->push(new RouteCommand(
        QStringLiteral("Удаление точки"),
        [this, at, deleted] {
            *deleted = points_->take_points(at, 1);
            leave_no_line_selected();
        },
        [this, at, deleted] {
            points_->insert_points(at, std::move(*deleted));
            // Selecting the restored line also resets after_deletion_ through the selection
            // signal.
            listbox_->select_only(at);
        }));
}

void RouteEditorFrame::move_up() {
    const std::optional<int> row = acted_row();
    if (row && *row > 0) {
        move_point(*row, *row - 1);
    }
}

void RouteEditorFrame::move_down() {
    const std::optional<int> row = acted_row();
    // The last line stays put: with 5 points, row 4 gives 5 < 5, which is false.
    if (row && *row + 1 < points_->rowCount()) {
        move_point(*row, *row + 1);
    }
}

// Both numbers are rows, `to` being where the point ends up, so undo is the same move with the two
// swapped. In A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 restores it.
void RouteEditorFrame::move_point(int from, int to) {
    const int size = points_->rowCount();
    // Drags arrive here too, so the range is checked for all callers; a move onto itself would
    // leave an undo step that changes nothing.
    if (from == to || from < 0 || to < 0 || from >= size || to >= size) {
        return;
    }
    undo_stack_->push(new RouteCommand(
        QStringLiteral("Перемещение точки"), [this, from, to] { relocate_point(from, to); },
        [this, from, to] { relocate_point(to, from); }));
}

void RouteEditorFrame::relocate_point(int from, int to) {
    points_->relocate(from, to);
    // The selection follows the point, so pressing up or down again moves the same one further.
    listbox_->select_only(to);
}

// The view would select the next line by itself; after a deletion none is, and the buttons act on the
// line that followed.
void RouteEditorFrame::leave_no_line_selected() {
    listbox_->clearSelection();
    // Set after the rows are gone and the selection is cleared: a line the view selected during
    // the removal would have reset it.
    after_deletion_ = true;
}

void RouteEditorFrame::save_csv() {
    // Checked before the dialog opens, so no file name is asked for when there is nothing to save.
    if (all_points().empty()) {
        dialogs().warning(this, error_title, qtext(route_empty_csv_text));
        return;
    }
    const FileDialogPlace place(QStringLiteral("route_files"));
    const QString path =
        dialogs().save_file(this, {{QStringLiteral("CSV"), QStringLiteral("*.csv")}}, QStringLiteral(".csv"));
    if (path.isEmpty()) {
        return;
    }
    try {
        write_route_csv(all_points(), path_from_qstring(path));
    } catch (const std::exception& error) {
        dialogs().error(this, error_title, QString::fromUtf8(error.what()));
        // Leaves here so that a failed save is not followed by the success message.
        return;
    }
    dialogs().information(this, success_title, qtext(route_csv_saved_text));
}

void RouteEditorFrame::save_route_gpx() {
    if (all_points().empty()) {
        dialogs().warning(this, error_title, qtext(route_empty_gpx_text));
        return;
    }
    const FileDialogPlace place(QStringLiteral("route_files"));
    const QString path =
        dialogs().save_file(this, {{QStringLiteral("GPX"), QStringLiteral("*.gpx")}}, QStringLiteral(".gpx"));
    if (path.isEmpty()) {
        return;
    }
    try {
        write_route_gpx(all_points(), path_from_qstring(path));
    } catch (const std::exception& error) {
        // Unlike the CSV save, the reason is put under a heading line that says the route was not
        // saved.
        dialogs().error(this, error_title, qtext(route_gpx_save_error_text(error.what())));
        return;
    }
    dialogs().information(this, success_title, qtext(route_gpx_saved_text(path.toStdString())));
}

void RouteEditorFrame::append_points(std::vector<PointRecord> points) {
    // No command for an empty list, so a file without points adds no undo step.
    if (points.empty()) {
        return;
    }
    // The row stays right on redo, as the route then has the same length again. With 5 points in
    // the route and 3 added, they take rows 5 to 7.
    const int at = points_->rowCount();
    // Kept apart from the vector, which is moved out by redo and could not tell undo how many rows
    // to take.
    const int count = static_cast<int>(points.size());
    // The points live in the route or, while undone, in the command; never in both.
    auto kept = std::make_shared<std::vector<PointRecord>>(std::move(points));
    undo_stack_->push(new RouteCommand(
        QStringLiteral("Добавление точек"),
        [this, at, kept] { points_->insert_points(at, std::move(*kept)); },
        [this, at, count, kept] {
            *kept = points_->take_points(at, count);
            // Drops any line the view selected by itself when the rows went.
            listbox_->clearSelection();
        }));
}

} // namespace orvenil
