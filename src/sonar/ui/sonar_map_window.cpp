// The map window: puts the figure, its points, the toolbars and the lake bottom together, and names the
// point under the mouse.

#include "sonar/ui/sonar_map_window.h"

#include "chart/depth_chart.h"
#include "gpx/file_io.h"
#include "gpx/longitude_unwrap.h"
#include "gpx/number_text.h"
#include "sonar/ui/bottom_layer.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/chart_export.h"
#include "sonar/ui/colour_maps.h"
#include "sonar/ui/depth_corrections_panel.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_scatter.h"
#include "sonar/ui/table_levels.h"
#include "ui/dialogs.h"
#include "ui/latest_job.h"
#include "ui/paths.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace orvenil {
namespace {

// Marker area in square points (1/72 inch).
constexpr double marker_area_points = 20.0;
// Over the lake bottom's surface the points only show where the boat measured.
constexpr double marker_over_surface_area_points = 3.0;
// A cell of the bottom's grid is about this many pixels of the plot at the full view.
constexpr int pixels_per_cell = 2;
constexpr double points_per_inch = 72.0;

QString value_unit(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("°C") : QStringLiteral("м");
}

QString value_name(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("температура") : QStringLiteral("глубина");
}

// Solves area = π·d²/4 for the diameter in points, then scales it to pixels. An area of 20 gives
// about 5.05 points, which is about 6.7 pixels at 96 dpi; an area of 3 gives about 2.6 pixels.
double marker_diameter(double area_points, double dpi) {
    return 2.0 * std::sqrt(area_points / std::numbers::pi) * dpi / points_per_inch;
}

// The table's source files that hold a depth, each once, in table order: a level correction means nothing to
// a file of temperatures alone.
std::vector<std::string> files_with_depths(const SonarTable& table) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const SonarFileTable& block : table.files) {
        const bool has_depth = std::any_of(block.points.begin(), block.points.end(),
                                           [](const PointRecord& point) { return point.depth.has_value(); });
        // The depth test comes first, so a block without depths does not mark its file as seen,
        // and a later block of the same file that has depths still lists it.
        if (has_depth && seen.insert(block.source_file).second) {
            names.push_back(block.source_file);
        }
    }
    return names;
}

// The arrow a toolbar shows when the window is too narrow for all of it is a control too, and needs a name a
// screen reader can say.
void name_overflow_button(const QToolBar& toolbar) {
    // Qt creates this button itself, as a child of the toolbar, and it can only be reached by its
    // object name. If it is not found, the toolbar simply keeps its unnamed arrow.
    if (auto* more = toolbar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("Остальные кнопки панели"));
    }
}

} // namespace

QString map_value_genitive(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("температуры") : QStringLiteral("глубины");
}

// The body reads data_ and not the parameter, which has been moved from by then. build_plot comes
// first because build_bottom hands the plot and its colour bar to the bottom layer; build_toolbar
// comes before build_bottom so that the map's own toolbar takes the upper row.
SonarMapWindow::SonarMapWindow(std::shared_ptr<const SonarTable> table,
                               std::shared_ptr<const SonarMapData> data, QWidget* parent)
    : QMainWindow(parent), table_(std::move(table)), data_(std::move(data)) {
    // Closing frees the window, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Карта ") + map_value_genitive(data_->value_kind));
    build_plot();
    build_toolbar();
    build_bottom();
    statusBar()->setSizeGripEnabled(true);
}

// Defined here because the header only declares LatestJob, and the unique_ptr holding one needs
// the complete type to destroy it.
SonarMapWindow::~SonarMapWindow() = default;

QCPAxisRect* SonarMapWindow::map_rect() const {
    return plot_->axisRect();
}

void SonarMapWindow::build_plot() {
    plot_ = new SonarMapPlot(windowTitle(), data_->value_kind, data_->scale, this);
    plot_->setObjectName(QStringLiteral("map_plot"));
    setCentralWidget(plot_);
    colour_scale_ = plot_->colour_scale();

    QCPAxisRect* rect = plot_->axisRect();
    // The plottable registers itself with the plot of its axes, which owns and deletes it;
    // scatter_ is only a pointer for access.
    scatter_ = new SonarScatter(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft), data_);
    scatter_->set_marker_diameter(marker_diameter(marker_area_points, plot_->logicalDpiX()));
    scatter_->set_colour_scale(colour_scale_);
    // No replot yet: showing the window lays the plot out and draws it once.
    set_full_view();

    // The filter catches the mouse leaving the plot, which ends the run of mouseMove signals
    // without a last one.
    plot_->installEventFilter(this);
    connect(plot_, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { statusBar()->showMessage(point_text_at(event->position())); });
}

void SonarMapWindow::build_toolbar() {
    toolbar_ = addToolBar(QStringLiteral("Карта"));
    toolbar_->setObjectName(QStringLiteral("map_toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    name_overflow_button(*toolbar_);

    full_view_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                            QStringLiteral("Весь вид"), this, [this] { reset_view(); });
    full_view_action_->setToolTip(QStringLiteral("Показать все точки (колесо мыши — масштаб, "
                                                 "перетаскивание — сдвиг)"));
    full_view_action_->setShortcut(QKeySequence(Qt::Key_Home));

    save_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                       QStringLiteral("Сохранить"), this, [this] { save_picture(); });
    save_action_->setToolTip(QStringLiteral("Сохранить изображение карты (PNG или PDF)"));
    save_action_->setShortcut(QKeySequence::Save);
}

// set_view alone only takes effect at the next layout, so the replot is what makes the change
// visible.
void SonarMapWindow::reset_view() {
    set_full_view();
    plot_->replot();
}

// These ranges are the least to be shown: the plot widens one of them to keep its scale true, so
// the visible range may be larger than what is set here.
void SonarMapWindow::set_full_view() {
    const ValueRange x = axis_view_range(data_->longitude);
    const ValueRange y = axis_view_range(data_->latitude);
    plot_->set_view(QCPRange(x.lower, x.upper), QCPRange(y.lower, y.upper));
}

void SonarMapWindow::save_picture() {
    const QString path = dialogs().save_file(
        this,
        {{QStringLiteral("PNG"), QStringLiteral("*.png")}, {QStringLiteral("PDF"), QStringLiteral("*.pdf")}},
        QStringLiteral(".png"));
    if (path.isEmpty()) {
        return;
    }
    // The path is written without a check here; whatever goes wrong comes back as text, and only a
    // text that is not empty opens the error dialog.
    const QString failure = write_picture(path);
    if (!failure.isEmpty()) {
        dialogs().error(this, QStringLiteral("Ошибка записи"), failure);
    }
}

QString SonarMapWindow::write_picture(const QString& path) {
    return plot_->write_picture(path);
}

// Turns the pixel position into degrees with the axes as they stand, so the answer follows zooming
// and dragging, and looks up the nearest point in the index. An empty text, when shown, clears the
// status line.
QString SonarMapWindow::point_text_at(const QPointF& position) {
    QCPAxisRect* rect = map_rect();
    // Tested before index() is called, so that neither an empty map nor a mouse over the title or
    // colour bar causes the index to be built.
    if (!rect->rect().contains(position.toPoint()) || data_->empty()) {
        return {};
    }
    const QCPAxis& x_axis = *rect->axis(QCPAxis::atBottom);
    const QCPAxis& y_axis = *rect->axis(QCPAxis::atLeft);
    // The last two arguments are pixels per degree along each axis: a plot area 800 pixels wide
    // over 0.02° gives 40000. They differ between the axes, since at true scale a degree of
    // longitude is drawn shorter than one of latitude away from the equator.
    const std::optional<std::size_t> found =
        index().nearest(x_axis.pixelToCoord(position.x()), y_axis.pixelToCoord(position.y()),
                        rect->width() / x_axis.range().size(), rect->height() / y_axis.range().size());
    if (!found) {
        return {};
    }
    const std::size_t i = *found;
    // All values go into one arg() call, which fills the places in a single pass; with chained
    // calls, a file name containing "%1" could be taken for a place to fill. The longitude is
    // wrapped for the text alone, while the search uses the stored one.
    return QStringLiteral("Долгота: %1°, широта: %2°, %3: %4 %5 (%6)")
        .arg(QString::number(wrapped_longitude(data_->longitude[i]), 'f', 6),
             QString::number(data_->latitude[i], 'f', 6), value_name(data_->value_kind),
             QString::fromStdString(float_text(data_->value[i])), value_unit(data_->value_kind),
             QString::fromStdString(data_->source_files[data_->source[i]]));
}

// Without this the last point's text would stay in the status line after the mouse has left. The
// event is only observed and still goes on to the base class.
bool SonarMapWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && event->type() == QEvent::Leave) {
        statusBar()->clearMessage();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Built once from the coordinates and kept: the window never replaces data_, so the index cannot
// fall behind it.
const NearestPointIndex& SonarMapWindow::index() {
    if (!index_) {
        index_ = std::make_unique<NearestPointIndex>(data_->longitude, data_->latitude);
    }
    return *index_;
}

// The controls are made before they are connected, because each request reads its settings from
// both the toolbar and the corrections panel through bottom_settings().
void SonarMapWindow::build_bottom() {
    addToolBarBreak();
    bottom_toolbar_ = new BottomToolBar(this);
    addToolBar(bottom_toolbar_);
    name_overflow_button(*bottom_toolbar_);
    bottom_toolbar_->set_available(data_->value_kind == SonarMapValue::depth);

    // The same list fills the panel and later goes to table_levels, so both speak of the same
    // files in the same order.
    level_files_ = files_with_depths(*table_);
    corrections_ = new DepthCorrectionsPanel(level_files_, this);
    levels_job_ = std::make_unique<LatestJob<CrossoverLevels>>(
        [this](CrossoverLevels& levels) { corrections_->show_level_estimates(levels); });
    corrections_dock_ = new QDockWidget(QStringLiteral("Поправки глубины"), this);
    corrections_dock_->setObjectName(QStringLiteral("corrections_dock"));
    // The user can neither close, move nor float the dock; it appears with the first result after
    // the switch goes on and goes when the switch goes off.
    corrections_dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    corrections_dock_->setWidget(corrections_);
    addDockWidget(Qt::RightDockWidgetArea, corrections_dock_);
    corrections_dock_->hide();

    bottom_ = new BottomLayer(table_, *plot_, *colour_scale_, data_->scale, *this);

    connect(bottom_toolbar_, &BottomToolBar::switched, this, &SonarMapWindow::switch_isobaths);
    connect(bottom_toolbar_, &BottomToolBar::interval_changed, this, &SonarMapWindow::request_bottom);
    connect(bottom_toolbar_, &BottomToolBar::gap_changed, this, &SonarMapWindow::request_bottom);
    // A changed correction asks for both the bottom and the level estimates, while the interval
    // and the gap ask for the bottom only.
    connect(corrections_, &DepthCorrectionsPanel::changed, this, &SonarMapWindow::request_bottom);
    connect(corrections_, &DepthCorrectionsPanel::changed, this, &SonarMapWindow::request_levels);
    connect(bottom_toolbar_->save_action(), &QAction::triggered, bottom_, &BottomLayer::save_isobaths);
    // No lines of older settings are saved or sent to the unit while new ones are computed.
    connect(bottom_, &BottomLayer::started, this, [this] {
        bottom_toolbar_->save_action()->setEnabled(false);
        bottom_toolbar_->chart_action()->setEnabled(false);
    });
    connect(bottom_, &BottomLayer::shown, this, &SonarMapWindow::show_bottom);
    connect(bottom_, &BottomLayer::surface_shown, this, &SonarMapWindow::show_points_over_surface);

    // The chart is named after the table's first file. front() may not be called on an empty
    // vector, hence the test before it.
    const std::string first_file = table_->files.empty() ? std::string() : table_->files.front().source_file;
    chart_export_ = new ChartExport(
        this, first_file.empty() ? "Orvenil"
                                 : chart_name_for(path_from_qstring(QString::fromStdString(first_file))));
    // The lines and the interval are fetched at the click, so the export takes the bottom as it is
    // then, not as it was when the window was built.
    connect(bottom_toolbar_->chart_action(), &QAction::triggered, this,
            [this] { chart_export_->start(bottom_->lines(), bottom_->interval_m()); });
}

BottomSettings SonarMapWindow::bottom_settings() const {
    BottomSettings settings;
    settings.interval_m = bottom_toolbar_->interval_m();
    settings.largest_gap_m = bottom_toolbar_->largest_gap_m();
    settings.transducer_offset_m = corrections_->transducer_offset_m();
    settings.level_corrections_m = corrections_->level_corrections_m();
    // cells_across_ is 0 until the switch first goes on; until then the plot's present size is
    // used. Afterwards the stored number holds, even if the window is resized, until the switch
    // goes on again.
    settings.cells_across = cells_across_ > 0 ? cells_across_ : cells_across_plot();
    return settings;
}

// Divides the longer side of the plot area by the cell size: 900 by 600 pixels give 450 cells.
// Before the first layout the area may have no size, and the width of the plot's size hint stands
// in. The result is never below 2.
std::size_t SonarMapWindow::cells_across_plot() const {
    const QRect area = map_rect()->rect();
    const int pixels = area.width() > 0 && area.height() > 0 ? std::max(area.width(), area.height())
                                                             : plot_->sizeHint().width();
    return std::size_t(std::max(2, pixels / pixels_per_cell));
}

// Both requests ask the toolbar again whether isobaths are on, so the toolbar must already report
// its new state when it emits switched.
void SonarMapWindow::switch_isobaths(bool on) {
    if (on) {
        // Fitted to the plot once, so that changing the interval alone never rebuilds the surface.
        cells_across_ = cells_across_plot();
        // The plot and the corrections beside it change when the result is in: a million points are
        // drawn once, after the work, not once more while it runs.
        request_bottom();
        request_levels();
        return;
    }
    levels_job_->cancel();
    corrections_dock_->hide();
    bottom_->hide();
}

// While the switch is off, changed controls start no work; their values are read when it goes on.
void SonarMapWindow::request_bottom() {
    if (bottom_toolbar_->isobaths_on()) {
        bottom_->request(bottom_settings());
    }
}

void SonarMapWindow::request_levels() {
    if (!bottom_toolbar_->isobaths_on()) {
        return;
    }
    corrections_->show_levels_pending();
    // The job gets its own copies of the file list and settings and shares the table, so the
    // worker reads no widget and the table lives as long as the job does. The flag is tested once,
    // before the estimate: one that has begun runs to its end.
    levels_job_->run([table = table_, files = level_files_, settings = bottom_settings()](
                         const std::atomic<bool>& cancel) -> std::optional<CrossoverLevels> {
        if (cancel) {
            return std::nullopt;
        }
        return table_levels(*table, files, settings);
    });
}

bool SonarMapWindow::levels_busy() const {
    return levels_job_->running();
}

void SonarMapWindow::show_bottom() {
    bottom_toolbar_->save_action()->setEnabled(true);
    bottom_toolbar_->chart_action()->setEnabled(true);
    // There may be no surface, as when the computation gave only a reason; the gap display is then
    // left as it was.
    if (const BottomSurface* surface = bottom_->surface()) {
        bottom_toolbar_->show_used_gap(surface->largest_gap_m);
    }
    // isHidden tells whether the dock itself was hidden. isVisible would also be false for a dock
    // already shown in a window that is not on the screen.
    if (corrections_dock_->isHidden()) {
        show_corrections();
    }
    // Emitted last, so that a listener finds the toolbar and the dock already up to date.
    emit bottom_shown();
}

// Both setters only store the new look; it is seen at the next replot, which is not asked for
// here.
void SonarMapWindow::show_points_over_surface(bool over_surface) {
    const double marker_area = over_surface ? marker_over_surface_area_points : marker_area_points;
    scatter_->set_marker_diameter(marker_diameter(marker_area, plot_->logicalDpiX()));
    scatter_->set_darkened(over_surface);
}

void SonarMapWindow::show_corrections() {
    corrections_dock_->show();
    // A first showing in a hidden, maximised or full-screen window counts too: the window does not
    // grow then, nor at a later showing.
    if (corrections_shown_before_ || !isVisible() || isMaximized() || isFullScreen()) {
        corrections_shown_before_ = true;
        return;
    }
    corrections_shown_before_ = true;
    // The first time, the window grows by the table rather than taking its room from the plot.
    QSize wanted = size() + QSize(corrections_dock_->sizeHint().width(), 0);
    // Width and height are limited separately: 1000 pixels plus a dock of 400 on a screen 1280
    // wide gives 1280.
    if (const QScreen* screen = this->screen()) {
        wanted = wanted.boundedTo(screen->availableGeometry().size());
    }
    resize(wanted);
    // Grown to the right, the window may pass the screen's edge, cutting off the table and the status line.
    // The layout may widen it a little more once the table is in, so the place is checked after that.
    QTimer::singleShot(0, this, [this] { move_into_screen(); });
}

// Runs from a timer after the resize, so the window may have been maximised meanwhile and its
// state is tested again.
void SonarMapWindow::move_into_screen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr || isMaximized() || isFullScreen()) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int past_right_edge = frame.right() - available.right();
    if (past_right_edge > 0) {
        // With the screen ending at 1919 and the frame spanning 900 to 2019, the window moves 100
        // left, to 800. A frame wider than the screen stops at the screen's left edge, so its
        // beginning stays in view. frameGeometry and move both count the window's border.
        move(std::max(available.left(), frame.left() - past_right_edge), frame.top());
    }
}

} // namespace orvenil
