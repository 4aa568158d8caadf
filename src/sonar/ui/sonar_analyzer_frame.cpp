// The tab "Анализ эхолота": the files, the run that joins them into one table, its CSV and maps.

#include "sonar/ui/sonar_analyzer_frame.h"

#include "sonar/ui/map_window_memory.h"
#include "sonar/ui/sonar_file_list.h"
#include "sonar/ui/sonar_map_window.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/striped_progress_bar.h"
#include "ui/toggle_switch.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <utility>

namespace orvenil {
namespace {

// Gathers GPX files in a list, has them read into one shared table, and turns that table into a
// CSV file and map windows. A run goes from start, which locks the list and hands the paths and a
// fresh cancel flag to read_sonar_files, through the reports that take_report receives, to an
// ending that calls _reset_ui. Row i of the list widget stands for files_[i], so the two must
// change together. The last joined table stays in table_, where plot finds it.
constexpr int heading_padding = 10;
constexpr int button_row_padding = 10;
constexpr int button_side_padding = 5;
constexpr int toggle_padding = 5;
constexpr int side_padding = 20;
constexpr int list_padding = 5;
constexpr int status_padding_below = 5;
constexpr int progress_padding_below = 10;

const QString ready_text = QStringLiteral("Готово");

QPushButton* make_button(const QString& caption, const char* name, const char* role, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("role", QLatin1String(role));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A widget in a box of its own with the padding around it.
QLayout* padded(QWidget* widget, int sides, int above, int below, Qt::Alignment alignment = {}) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(sides, above, sides, below);
    box->setSpacing(0);
    // With no alignment the widget fills the box; with one, such as AlignHCenter, it keeps its
    // preferred width and is placed within it.
    box->addWidget(widget, 0, alignment);
    return box;
}

} // namespace

SonarAnalyzerFrame::SonarAnalyzerFrame(QWidget* parent) : QWidget(parent) {
    build_widgets();
    // Connected once for all runs: start only swaps the future being watched. The watcher delivers
    // results through the panel's own event loop, so take_report may touch widgets directly.
    connect(&reading_, &QFutureWatcherBase::resultReadyAt, this,
            [this](int index) { take_report(reading_.resultAt(index)); });
}

SonarAnalyzerFrame::~SonarAnalyzerFrame() {
    *cancel_flag_ = true;
    for (const QPointer<SonarMapWindow>& window : map_windows_) {
        // The pointer is null once a window has been destroyed elsewhere.
        if (window) {
            window->close(); // remembers its size and lake-bottom settings, as a window the user closes does
        }
        // Read again after close(): if the window is gone by then this is null, and deleting null
        // does nothing.
        delete window.data();
    }
}

void SonarAnalyzerFrame::build_widgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* heading = new QLabel(QStringLiteral("Анализ эхолота: глубина, температура, карта"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    layout->addLayout(padded(heading, 0, heading_padding, heading_padding, Qt::AlignHCenter));

    select_button_ = make_button(QStringLiteral("Выбрать GPX"), "select", "primary", this);
    start_button_ = make_button(QStringLiteral("→ CSV"), "start", "success", this);
    cancel_button_ = make_button(QStringLiteral("Отмена"), "cancel", "danger", this);
    plot_button_ = make_button(QStringLiteral("Карта"), "plot", "info", this);
    cancel_button_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(button_side_padding, button_row_padding, button_side_padding,
                                button_row_padding);
    // The gap is the side padding of two neighbouring buttons, 5 + 5 = 10 pixels.
    buttons->setSpacing(2 * button_side_padding);
    buttons->addStretch(1);
    for (QPushButton* button : {select_button_, start_button_, cancel_button_, plot_button_}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    toggle_ = new ToggleSwitch(QStringLiteral("Цвет: температура (иначе — глубина)"), this);
    toggle_->setObjectName(QStringLiteral("use_temp"));
    toggle_->setChecked(true);
    layout->addLayout(padded(toggle_, 0, toggle_padding, toggle_padding, Qt::AlignHCenter));

    file_list_ = new SonarFileList(
        this, [this](const QStringList& paths) { add_files(paths); }, [this] { remove_selected_files(); });
    file_list_->setObjectName(QStringLiteral("files"));
    file_list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch of 1 gives the list the spare height; the other rows have none.
    layout->addLayout(padded(file_list_, side_padding, list_padding, list_padding), 1);

    status_ = new QLabel(ready_text, this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addLayout(padded(status_, side_padding, 0, status_padding_below));

    progress_ = new StripedProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextVisible(false);
    // A provisional range: start sets the maximum to the number of files.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addLayout(padded(progress_, side_padding, 0, progress_padding_below));

    connect(select_button_, &QPushButton::clicked, this, &SonarAnalyzerFrame::select);
    connect(start_button_, &QPushButton::clicked, this, &SonarAnalyzerFrame::start);
    connect(cancel_button_, &QPushButton::clicked, this, &SonarAnalyzerFrame::cancel);
    connect(plot_button_, &QPushButton::clicked, this, &SonarAnalyzerFrame::plot);
}

// Shares ownership, so a caller's table lives on when a later run replaces table_. Null until a
// run has joined its files.
std::shared_ptr<const SonarTable> SonarAnalyzerFrame::current_table() const {
    return table_;
}

bool SonarAnalyzerFrame::use_temp() const {
    return toggle_->isChecked();
}

std::vector<SonarMapWindow*> SonarAnalyzerFrame::map_windows() const {
    std::vector<SonarMapWindow*> open;
    for (const QPointer<SonarMapWindow>& window : map_windows_) {
        if (!window.isNull()) {
            open.push_back(window.data());
        }
    }
    return open;
}

void SonarAnalyzerFrame::select() {
    const FileDialogPlace place(QStringLiteral("sonar_files"));
    const QStringList chosen =
        dialogs().open_files(this, {{QStringLiteral("GPX files"), QStringLiteral("*.gpx")}});
    // Dismissing the dialog keeps the present list.
    if (chosen.isEmpty()) {
        return;
    }
    files_.clear();
    file_list_->clear();
    add_files(chosen);
}

// While a run reads the files, the list stays as the run took it.
bool SonarAnalyzerFrame::list_editable() const {
    // The button's state doubles as the mark of a run: start disables it and _reset_ui enables it
    // again. Enabling it elsewhere during a run would unlock the list as well.
    return select_button_->isEnabled();
}

void SonarAnalyzerFrame::add_files(const QStringList& paths) {
    if (!list_editable()) {
        return;
    }
    for (const QString& path : paths) {
        std::filesystem::path file = path_from_qstring(path);
        // A file listed twice would be read twice and its points doubled in the table.
        if (std::find(files_.begin(), files_.end(), file) != files_.end()) {
            continue;
        }
        // Only the file name is shown, while duplicates are judged by the whole path, so files of
        // the same name from two folders can both be listed.
        file_list_->addItem(qstring_from_path(file.filename()));
        files_.push_back(std::move(file));
    }
    // The bar still shows the end of the last run; it is cleared even when every path was already
    // listed.
    progress_->setValue(0);
    set_status(ready_text);
}

void SonarAnalyzerFrame::remove_selected_files() {
    if (!list_editable()) {
        return;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : file_list_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // Sorting through reverse iterators puts the highest row first, so a removal does not shift
    // the rows still to go. With rows 1 and 3 selected, 3 goes first; the other way round, old row
    // 3 would have become row 2.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
        files_.erase(files_.begin() + row);
        // takeItem hands the item over to the caller, who must delete it.
        delete file_list_->takeItem(row);
    }
}

void SonarAnalyzerFrame::start() {
    if (files_.empty()) {
        dialogs().warning(this, QStringLiteral("Ошибка"), QStringLiteral("Выберите GPX-файлы!"));
        return;
    }
    start_button_->setEnabled(false);
    // This also locks the list, through list_editable, against drops and removals until _reset_ui.
    select_button_->setEnabled(false);
    cancel_button_->setEnabled(true);
    set_status(QStringLiteral("Обработка..."));
    // One step of the bar is one file; the bound keeps the count within the int the bar takes.
    progress_->setMaximum(int(std::min<std::size_t>(files_.size(), std::size_t(INT_MAX))));
    progress_->setValue(0);
    // A flag of the run's own: a run cancelled before is not revived.
    cancel_flag_ = std::make_shared<std::atomic<bool>>(false);
    // Comes after the new flag is in place, because the run gets this very pointer and cancel must
    // raise the same one.
    reading_.setFuture(read_sonar_files(files_, cancel_flag_));
}

// Only asks the run to stop. The buttons stay as they are until a closing report arrives and leads
// to _reset_ui.
void SonarAnalyzerFrame::cancel() {
    *cancel_flag_ = true;
    set_status(QStringLiteral("Отмена..."));
}

// The steps reading and read only show progress; failed, cancelled and joined each end the run by
// way of _reset_ui. A failed or cancelled run leaves the previous table_ in place.
void SonarAnalyzerFrame::take_report(const SonarReadReport& report) {
    switch (report.step) {
    case SonarReadReport::Step::reading:
        // The index counts from zero: the second of three files shows as 2/3.
        set_status(QStringLiteral("Файл %1/%2: %3")
                       .arg(QString::number(report.index + 1), QString::number(report.total),
                            qstring_from_path(report.file.filename())));
        break;
    case SonarReadReport::Step::read:
        // Counts finished files, so index 1 of three moves the bar to 2 of 3.
        progress_->setValue(int(std::min<std::size_t>(report.index + 1, INT_MAX)));
        break;
    case SonarReadReport::Step::failed:
        _on_error(report.file, report.failure);
        break;
    case SonarReadReport::Step::cancelled:
        _on_cancel();
        break;
    case SonarReadReport::Step::joined:
        // Must precede _save_csv, which fetches the table through current_table. It stays
        // available for maps even if the user declines to save or writing fails.
        table_ = report.table;
        _save_csv();
        break;
    }
}

void SonarAnalyzerFrame::_on_error(const std::filesystem::path& file, const std::string& msg) {
    _reset_ui();
    // An empty path means the failure belongs to no single file, and the message is then shown
    // without one.
    dialogs().error(this, QStringLiteral("Ошибка"),
                    QString::fromStdString(file.empty() ? msg : sonar_file_error_text(file, msg)));
}

void SonarAnalyzerFrame::_on_cancel() {
    _reset_ui();
    dialogs().information(this, QStringLiteral("Отмена"), QStringLiteral("Обработка прервана."));
}

void SonarAnalyzerFrame::_save_csv() {
    const FileDialogPlace place(QStringLiteral("csv_output"));
    const QString name =
        dialogs().save_file(this, {{QStringLiteral("CSV"), QStringLiteral("*.csv")}}, QStringLiteral(".csv"));
    const std::shared_ptr<const SonarTable> table = current_table();
    // An empty name means that the dialog was dismissed: nothing is written and no message
    // appears.
    if (!name.isEmpty() && table) {
        std::string failure;
        try {
            write_sonar_csv(*table, path_from_qstring(name));
        } catch (const std::exception& error) {
            // Keeps the exception inside this method, so that the reset at its end is still
            // reached.
            failure = failure_reason(error);
        }
        if (failure.empty()) {
            // files_ still holds the files of this run, since the list stays locked until
            // _reset_ui below.
            const QString text =
                QString::fromStdString(sonar_success_text(table->row_count(), files_.size()));
            set_status(text);
            dialogs().information(this, QStringLiteral("Успех"), text);
        } else {
            dialogs().error(this, QStringLiteral("Ошибка записи"), QString::fromStdString(failure));
        }
    }
    _reset_ui();
}

// Undoes the locking done by start. The progress bar keeps its value until files are added or the
// next run starts.
void SonarAnalyzerFrame::_reset_ui() {
    start_button_->setEnabled(true);
    select_button_->setEnabled(true);
    cancel_button_->setEnabled(false);
    set_status(ready_text);
}

void SonarAnalyzerFrame::set_status(const QString& text) {
    status_->setText(text);
}

void SonarAnalyzerFrame::plot() {
    const std::shared_ptr<const SonarTable> table = current_table();
    if (!table || table->row_count() == 0) {
        dialogs().warning(this, QStringLiteral("Ошибка"), QStringLiteral("Сначала обработайте файлы!"));
        return;
    }
    const SonarMapValue kind = use_temp() ? SonarMapValue::temperature : SonarMapValue::depth;
    SonarMapWindow* window = make_map_window(table, kind);
    // Null means the table has rows but none that can be drawn for the chosen value.
    if (window == nullptr) {
        dialogs().information(this, QStringLiteral("Информация"),
                              QStringLiteral("Нет данных ") + map_value_genitive(kind));
        return;
    }
    // Drops the entries of destroyed windows, so the vector does not grow with each map ever
    // opened; the rest keep their order, oldest first.
    std::erase_if(map_windows_, [](const QPointer<SonarMapWindow>& open) { return open.isNull(); });
    map_windows_.emplace_back(window);
    // Needs the final size, which make_map_window has set, and comes before show so that the
    // window appears in its place.
    place_map_window(*window);
    window->show();
}

SonarMapWindow* SonarAnalyzerFrame::make_map_window(std::shared_ptr<const SonarTable> table,
                                                    SonarMapValue kind) {
    // Must come before the table is moved into the window below, as it reads through the same
    // pointer.
    auto data = std::make_shared<const SonarMapData>(sonar_map_data(*table, kind));
    if (data->empty()) {
        return nullptr;
    }
    // A window of its own, not a child of the main window, so it can stand beside or behind it; the panel
    // closes it when it goes.
    auto* window = new SonarMapWindow(std::move(table), std::move(data));
    QSize size = remembered_map_size().value_or(window->sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Limits width and height separately: 2000 x 900 on an available 1920 x 1040 becomes 1920
        // x 900.
        size = size.boundedTo(screen->availableGeometry().size());
    }
    window->resize(size);
    restore_bottom_choices(*window);
    remember_map_window_at_close(*window);
    // A window of its own has no parent to return to; Escape closes it, as it closes a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(close, &QShortcut::activated, window, &QWidget::close);
    return window;
}

// Over the middle of the main window, where the user's eyes are, and within its screen.
void SonarAnalyzerFrame::place_map_window(QWidget& map) const {
    const QWidget* main = window();
    QRect frame(QPoint(), map.size());
    frame.moveCenter(main->geometry().center());
    if (const QScreen* screen = main->screen()) {
        const QRect available = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a map 800 wide centred at 1800 would start at 1401 and
        // is pulled back to 1919 - 800 = 1119. The max keeps the upper bound from falling below
        // the lower, which std::clamp requires; a map wider than the screen starts at its left
        // edge.
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() - frame.height())));
    }
    map.move(frame.topLeft());
}

} // namespace orvenil
