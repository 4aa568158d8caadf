// The map window's lake bottom: surface, isobaths, their computation, status line and export.

#include "sonar/ui/bottom_layer.h"

#include "contours/contour_messages.h"
#include "contours/isobath_export.h"
#include "sonar/ui/bottom_map_job.h"
#include "sonar/ui/isobath_lines.h"
#include "ui/dialogs.h"
#include "ui/latest_job.h"
#include "ui/paths.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>
#include <new>

namespace orvenil {

BottomLayer::BottomLayer(std::shared_ptr<const SonarTable> table, QCustomPlot& plot,
                         QCPColorScale& colour_scale, ValueRange points_range, QMainWindow& window)
    : QObject(&window), table_(std::move(table)), plot_(plot), colour_scale_(colour_scale),
      points_range_(points_range), window_(window),
      job_(std::make_unique<LatestJob<BottomResult>>([this](BottomResult& result) { show_result(result); })) {
    // The surface lies under the points, the isobaths and their labels over the points and the grid.
    plot_.addLayer(QStringLiteral("surface"), plot_.layer(QStringLiteral("main")), QCustomPlot::limBelow);
    plot_.addLayer(QStringLiteral("isobaths"), plot_.layer(QStringLiteral("grid")), QCustomPlot::limAbove);
    QCPAxisRect* rect = plot_.axisRect();
    surface_map_ = new QCPColorMap(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    // setLayer finds a layer by its name, so both layers have to be added before the items are
    // placed on them.
    surface_map_->setLayer(QStringLiteral("surface"));
    // The bar's colours and range from now on, blank cells transparent (the bar shows no blanks).
    QCPColorGradient gradient = colour_scale_.gradient();
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    surface_map_->setColorScale(&colour_scale_);
    // Must follow setColorScale, which makes the map take over the bar's own gradient and would
    // undo the transparent blanks.
    surface_map_->setGradient(gradient);
    surface_map_->setVisible(false);
    isobath_lines_ = new IsobathLines(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    isobath_lines_->setLayer(QStringLiteral("isobaths"));
    isobath_lines_->setVisible(false);

    status_ = new QLabel(&window_);
    status_->setObjectName(QStringLiteral("bottom_status"));
    status_->setVisible(false);
    window_.statusBar()->addPermanentWidget(status_);
}

// The job goes first and cancels a computation still running; its result then reaches nobody.
BottomLayer::~BottomLayer() = default;

// The static empty vector lets a reference be returned even when there are no lines. A reference
// to real lines is sure to hold only until set_lines replaces them.
const std::vector<Isobath>& BottomLayer::lines() const {
    static const std::vector<Isobath> none;
    return lines_ ? *lines_ : none;
}

// Settings with a problem stop the running computation and show the reason, but leave the surface
// and lines already drawn in place; started() is not emitted then.
void BottomLayer::request(const BottomSettings& settings) {
    if (const std::optional<std::string> problem = bottom_settings_problem(settings)) {
        job_->cancel();
        busy_ = false;
        set_status(*problem, true);
        return;
    }
    BottomRequest request{settings, nullptr};
    // When the held surface was built with settings that same_surface accepts, it travels with the
    // request and only the lines are asked for.
    const bool lines_only = surface_ && same_surface(settings, surface_settings_);
    if (lines_only) {
        request.surface = surface_;
    }
    // Kept until the result arrives, when show_result records it as the settings of the new
    // surface.
    requested_ = settings;
    busy_ = true;
    emit started();
    set_status(bottom_in_progress_text(lines_only), false);
    // The task holds its own copies of the table pointer and the request, so a surface being
    // reused stays alive even if hide() drops it meanwhile.
    job_->run([table = table_, request](const std::atomic<bool>& cancel) {
        return compute_bottom(*table, request, cancel);
    });
}

// Dropping the surface means that the next request computes it afresh, whatever its settings.
void BottomLayer::hide() {
    job_->cancel();
    busy_ = false;
    surface_.reset();
    status_->clear();
    status_->setVisible(false);
    set_lines(nullptr);
    isobath_lines_->setVisible(false);
    show_surface(false);
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

// surface_ is replaced or reset first in both branches, because set_status, set_lines and
// show_surface all read it.
void BottomLayer::show_result(BottomResult& result) {
    busy_ = false;
    if (!result.failure.empty()) {
        surface_.reset();
        set_lines(nullptr);
        set_status(result.failure, true);
        show_surface(false);
    } else {
        surface_ = result.surface;
        surface_settings_ = requested_;
        // Without new cells the map keeps the data it has. With them, setData takes ownership of
        // the released pointer and deletes the former data.
        if (result.cells) {
            surface_map_->setData(result.cells.release());
        }
        // The status is worked out before the lines are moved out of the result, as afterwards it
        // would see none.
        const BottomStatus status = bottom_status(*surface_, result.isobaths);
        set_status(status.text, status.problem);
        interval_m_ = result.isobaths.interval_m;
        set_lines(std::make_shared<const std::vector<Isobath>>(std::move(result.isobaths.lines)));
        isobath_lines_->setVisible(true);
        show_surface(surface_->status == SurfaceStatus::built);
    }
    plot_.replot(QCustomPlot::rpQueuedReplot);
    emit shown();
}

void BottomLayer::show_surface(bool shown) {
    surface_map_->setVisible(shown);
    // One colour bar for the points and the surface: widened where corrected depths reach beyond the points'.
    ValueRange range = points_range_;
    // With points from 2 to 10 and a surface from 1.5 to 9, the bar runs from 1.5 to 10; once the
    // surface is hidden it returns to 2 to 10. Passing true requires surface_ to be set.
    if (shown) {
        range.lower = std::min(range.lower, surface_->min_depth_m);
        range.upper = std::max(range.upper, surface_->max_depth_m);
    }
    colour_scale_.setDataRange(QCPRange(range.lower, range.upper));
    emit surface_shown(shown);
}

// The grid pointer shares ownership of the whole surface while pointing at the grid inside it, so
// the grid outlives a later reset of surface_. Callers put surface_ in its new state first; null
// lines go without a grid.
void BottomLayer::set_lines(std::shared_ptr<const std::vector<Isobath>> lines) {
    lines_ = std::move(lines);
    // The labels face the shallower side, which the surface the lines were traced on tells.
    isobath_lines_->set_lines(
        lines_, lines_ && surface_ ? std::shared_ptr<const DepthGrid>(surface_, &surface_->grid) : nullptr);
}

void BottomLayer::set_status(const std::string& text, bool problem) {
    status_->setText(QString::fromStdString(text));
    status_->setVisible(true);
    status_->setStyleSheet(problem ? QStringLiteral("color: #f0a04b;") : QString());
    // The tip depends on the surface held at this moment, so while a new computation runs it still
    // speaks of the previous one.
    status_->setToolTip(surface_ && surface_->counts.far > 0 ? QString::fromStdString(far_points_text())
                                                             : QString());
}

void BottomLayer::save_isobaths() {
    if (lines().empty()) {
        dialogs().information(&window_, QStringLiteral("Информация"),
                              QString::fromStdString(no_isobaths_text()));
        return;
    }
    const QString path = dialogs().save_file(&window_,
                                             {{QStringLiteral("GPX"), QStringLiteral("*.gpx")},
                                              {QStringLiteral("KML"), QStringLiteral("*.kml")},
                                              {QStringLiteral("GeoJSON"), QStringLiteral("*.geojson")}},
                                             QStringLiteral(".gpx"));
    if (path.isEmpty()) {
        return;
    }
    QString failure;
    try {
        write_isobaths(lines(), path_from_qstring(path));
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, so that the user reads this text instead
        // of the library's what().
        failure = QStringLiteral("Недостаточно памяти");
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (!failure.isEmpty()) {
        dialogs().error(&window_, QStringLiteral("Ошибка записи"), failure);
    }
}

} // namespace orvenil
