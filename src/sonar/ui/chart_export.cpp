#include "sonar/ui/chart_export.h"

#include "chart/chart_messages.h"
#include "chart/depth_chart.h"
#include "contours/contour_messages.h"
#include "gpx/path_text.h"
#include "sonar/ui/chart_dialog.h"
#include "ui/dialogs.h"
#include "ui/latest_job_runner.h"
#include "ui/paths.h"
#include "ui/post_to_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <system_error>

namespace orvenil {
namespace {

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

ChartExport::ChartExport(QMainWindow* window, std::string name)
    : QObject(window), window_(window), name_(std::move(name)), runner_(std::make_unique<LatestJobRunner>()) {
    progress_ = busy_indicator(window);
    window->statusBar()->addPermanentWidget(progress_);
}

// The runner goes first and stops mkgmap; what the job posts later finds no object.
ChartExport::~ChartExport() = default;

void ChartExport::start(const std::vector<Isobath>& lines, double interval_m) {
    if (busy_) {
        return;
    }
    if (lines.empty()) {
        dialogs().information(window_, title, QString::fromStdString(no_isobaths_text()));
        return;
    }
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
            mergeable_maps(path_from_qstring(existing));
        } catch (const ChartError& refusal) {
            dialogs().warning(window_, title, QString::fromStdString(refusal.what()));
            return;
        }
        request.merge_with = path_from_qstring(existing);
        suggested = QStringLiteral("gmapsupp-") + suggested;
    }
    const QString output =
        dialogs().save_file_named(window_, img_filter(), QStringLiteral(".img"), suggested);
    if (output.isEmpty()) {
        return;
    }
    request.output = path_from_qstring(output);

    auto isobaths = std::make_shared<IsobathSet>();
    isobaths->interval_m = interval_m;
    isobaths->lines = lines;
    auto job = [isobaths, request, command = *mkgmap, guard = QPointer<QObject>(this),
                self = this](const std::atomic<bool>& cancel) {
        QString text;
        bool written = false;
        bool cancelled = false;
        try {
            const ChartResult result = make_depth_chart(*isobaths, request, command, &cancel);
            text = QString::fromStdString(chart_saved_text(path_utf8(request.output), result.maps.size()));
            written = true;
        } catch (const ChartError& error) {
            cancelled = error.kind() == ChartFailure::cancelled;
            text = QString::fromStdString(error.what());
        } catch (const std::bad_alloc&) {
            text = QStringLiteral("Недостаточно памяти");
        } catch (const std::exception& error) {
            text = QString::fromStdString(error.what());
        }
        post_to_ui(guard, [self, text, written, cancelled] { self->finish(text, written, cancelled); });
    };
    try {
        runner_->run(std::move(job));
    } catch (const std::system_error& error) {
        dialogs().error(window_, title, QString::fromStdString(error.what()));
        return;
    }
    busy_ = true;
    progress_->setVisible(true);
}

void ChartExport::finish(const QString& text, bool written, bool cancelled) {
    busy_ = false;
    progress_->setVisible(false);
    if (written) {
        dialogs().information(window_, title, text);
    } else if (!cancelled) {
        dialogs().error(window_, title, text);
    }
    emit finished();
}

} // namespace orvenil
