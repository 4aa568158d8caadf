// "Карта для прибора…": the shown isobaths written as a map for the unit, with mkgmap off the UI thread.

#include "sonar/ui/chart_export.h"

#include "chart/chart_messages.h"
#include "chart/depth_chart.h"
#include "contours/contour_messages.h"
#include "gpx/path_text.h"
#include "sonar/ui/chart_dialog.h"
#include "ui/dialogs.h"
#include "ui/latest_job.h"
#include "ui/paths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace orvenil {
namespace {

// Turns isobaths into a Garmin map file by running mkgmap in a background job. start() first makes
// its checks and asks its questions, and leaves at the first refusal or cancelled dialog without
// starting anything. It then gives the job its own copies of the lines, request and command. The
// outcome comes back to finish(), which ends the busy state, shows the message and emits
// finished(). While busy_ is set, further starts are ignored.
const QString title = QStringLiteral("Карта для прибора");
constexpr int busy_bar_width = 80;

QList<FileFilter> img_filter() {
    return {{QStringLiteral("Карта Garmin (IMG)"), QStringLiteral("*.img")}};
}

QWidget* busy_indicator(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("chart_progress"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Делается карта для прибора…"), box));
    auto* bar = new QProgressBar(box);
    bar->setRange(0, 0); // mkgmap tells nothing of its progress: a busy bar
    bar->setMaximumWidth(busy_bar_width);
    layout->addWidget(bar);
    box->setVisible(false);
    return box;
}

} // namespace

// The window is the QObject parent and so deletes this object with itself. The callback uses
// progress_, which is filled in only below, but no run can begin before start().
ChartExport::ChartExport(QMainWindow* window, std::string name)
    : QObject(window), window_(window), name_(std::move(name)),
      job_(std::make_unique<LatestJob<Outcome>>([this](Outcome& outcome) { finish(outcome); })) {
    progress_ = busy_indicator(window);
    window->statusBar()->addPermanentWidget(progress_);
}

// The job's end cancels the run, which stops mkgmap; its outcome then reaches nobody.
ChartExport::~ChartExport() = default;

void ChartExport::start(const std::vector<Isobath>& lines, double interval_m) {
    if (busy_) {
        return;
    }
    if (lines.empty()) {
        dialogs().information(window_, title, QString::fromStdString(no_isobaths_text()));
        return;
    }
    // Looked for before the dialogs, so that nobody picks files only to learn that mkgmap is
    // missing.
    const std::optional<MkgmapCommand> mkgmap = find_mkgmap_on_path();
    if (!mkgmap) {
        dialogs().error(window_, title, QString::fromStdString(mkgmap_missing_text()));
        return;
    }
    ChartDialog way(window_);
    if (dialogs().exec(way) != QDialog::Accepted) {
        return;
    }
    ChartRequest request;
    request.name = name_;
    QString suggested = QString::fromStdString(name_) + QStringLiteral(".img");
    if (way.merge()) {
        const QString existing = dialogs().open_file(
            window_, {{QStringLiteral("Карта прибора (gmapsupp.img)"), QStringLiteral("*.img")}});
        if (existing.isEmpty()) {
            return;
        }
        try {
            // Called only for its exception: a file that cannot be merged is refused here, before
            // an output name is asked for and mkgmap is run.
            mergeable_maps(path_from_qstring(existing));
        } catch (const ChartError& refusal) {
            dialogs().warning(window_, title, QString::fromStdString(refusal.what()));
            return;
        }
        request.merge_with = path_from_qstring(existing);
        // A chart named "lake" is offered as "gmapsupp-lake.img", which differs from the usual
        // name of the unit's own map.
        suggested = QStringLiteral("gmapsupp-") + suggested;
    }
    const QString output =
        dialogs().save_file_named(window_, img_filter(), QStringLiteral(".img"), suggested);
    if (output.isEmpty()) {
        return;
    }
    request.output = path_from_qstring(output);

    // The lines are copied because the caller's vector may change or go away while mkgmap runs.
    // The shared pointer keeps that to one copy, however often the job's function is copied.
    auto isobaths = std::make_shared<IsobathSet>();
    isobaths->interval_m = interval_m;
    isobaths->lines = lines;
    job_->run(
        [isobaths, request, command = *mkgmap](const std::atomic<bool>& cancel) -> std::optional<Outcome> {
            try {
                const ChartResult result = make_depth_chart(*isobaths, request, command, &cancel);
                return Outcome{
                    QString::fromStdString(chart_saved_text(path_utf8(request.output), result.maps.size())),
                    true};
            } catch (const ChartError& error) {
                // A cancelled run gives no outcome, so it is not reported as a failure.
                if (error.kind() == ChartFailure::cancelled) {
                    return std::nullopt;
                }
                // Only the text is given, so written stays false and finish() shows an error.
                return Outcome{QString::fromStdString(error.what())};
            } catch (const std::bad_alloc&) {
                // Has to stand before the std::exception handler, which would otherwise catch this
                // too and show the library's own text.
                return Outcome{QStringLiteral("Недостаточно памяти")};
            } catch (const std::exception& error) {
                return Outcome{QString::fromStdString(error.what())};
            }
        });
    busy_ = true;
    progress_->setVisible(true);
}

void ChartExport::finish(const Outcome& outcome) {
    // The busy state ends before the message opens, so the bar does not go on running behind it.
    busy_ = false;
    progress_->setVisible(false);
    if (outcome.written) {
        dialogs().information(window_, title, outcome.text);
    } else {
        dialogs().error(window_, title, outcome.text);
    }
    emit finished();
}

} // namespace orvenil
