// orvenil-gui-bench: timings of the sonar tab as a user meets them, in a real (headless) Qt application.
//
//   orvenil-gui-bench map [--points N] [--runs R]
//       The map of a generated lake of N points (default 1 000 000): from "Карта" until the window has
//       painted once, and one full repaint after a zoom; also the nearest-point look-ups of the status line.
//   orvenil-gui-bench bottom [--points N] [--runs R]
//       The lake bottom of a depth map: a bowl lake of N points (default 1 000 000) sounded along tracks 20 m
//       apart, from the switch "Изобаты" until the surface and isobaths are shown, and from a new interval
//       until its lines are; meanwhile the longest time the window's event loop was held (its stalls).
//   orvenil-gui-bench panel CONVERTER OUT_DIR IN.gpx... [--runs R]
//       The whole run of the panel's worker (read, join, save) against orvenil-convert sonar-csv on the same
//       files, best of R each; both tables must come out the same.
//
// The figures are reported, not gated: targets print PASS or FAIL and the exit status is 0 unless a run
// itself fails.

#include "sonar_gpx_generation.h"

#include "sonar/core/nearest_point_index.h"
#include "sonar/core/sonar_table.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_map_window.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace orvenil::bench {
namespace {

constexpr double first_picture_target_ms = 500;
constexpr double redraw_target_ms = 150;
constexpr int redraws_per_run = 6;
constexpr double pause_per_file_ms = 10;
// The window must answer within this while the bottom is computed: a few frames, about one replot of a
// million points.
constexpr double bottom_stall_target_ms = 200;

double elapsed_ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time of the whole process, which other programs on a busy machine do not inflate as they do
// the wall clock.
double cpu_ms() {
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

double best(std::vector<double> values) {
    return *std::min_element(values.begin(), values.end());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Processor time of the finished child processes (the converter runs).
double children_cpu_ms() {
#ifdef _WIN32
    return 0.0; // not measured there
#else
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
#endif
}

const char* verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

SonarTable lake_table(std::size_t points) {
    SonarTable table;
    table.files.push_back({"lake.gpx", {}});
    table.files[0].points.reserve(points);
    for (const SonarFix& fix : generate_lake_track(points)) {
        table.files[0].points.push_back(
            PointRecord::read("", fix.lat, fix.lon, fix.depth, fix.temperature, PointKind::trkpt));
    }
    return table;
}

void wait_until(const bool& flag) {
    while (!flag) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// A bowl 30 m deep and 5 km across, sounded along east-west tracks 20 m apart, about `points` of them.
SonarTable bowl_lake_table(std::size_t points) {
    constexpr double radius_m = 2500.0;
    constexpr double track_spacing_m = 20.0;
    constexpr double metres_per_degree = 6378137.0 * std::numbers::pi / 180.0;
    const double metres_per_lon_degree = metres_per_degree * std::cos(56.0 * std::numbers::pi / 180.0);
    const double spacing = std::numbers::pi * radius_m * radius_m / track_spacing_m / double(points);
    SonarTable table;
    table.files.push_back({"lake.gpx", {}});
    table.files[0].points.reserve(points + points / 50);
    for (double y = -radius_m + track_spacing_m / 2; y < radius_m; y += track_spacing_m) {
        const double half = std::sqrt(radius_m * radius_m - y * y);
        for (double x = -half; x <= half; x += spacing) {
            const double share = std::hypot(x, y) / radius_m;
            table.files[0].points.push_back(
                PointRecord::read("", 56.0 + y / metres_per_degree, 37.5 + x / metres_per_lon_degree,
                                  0.5 + 29.5 * (1.0 - share * share), std::nullopt, PointKind::trkpt));
        }
    }
    return table;
}

// The longest time between two passes of the event loop while it waits for a flag.
double longest_stall_until(const bool& flag) {
    QElapsedTimer since_last;
    double longest = 0.0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, elapsed_ms(since_last));
        since_last.restart();
    });
    since_last.start();
    ticks.start();
    while (!flag) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return std::max(longest, elapsed_ms(since_last));
}

int bench_bottom(std::size_t points, int runs) {
    const auto table = std::make_shared<const SonarTable>(bowl_lake_table(points));
    std::vector<double> surface_ms;
    std::vector<double> lines_ms;
    double longest_stall = 0.0;
    QString status;
    for (int run = 0; run < runs; ++run) {
        SonarMapWindow* window = SonarAnalyzerFrame::make_map_window(table, SonarMapValue::depth);
        window->resize(window->sizeHint());
        bool painted = false;
        QObject::connect(window->plot(), &SonarMapPlot::painted, [&painted] { painted = true; });
        window->show();
        wait_until(painted);

        // From the switch until the bottom is shown and painted; then the same for a new interval.
        bool shown = false;
        QObject::connect(window, &SonarMapWindow::bottom_shown, [&shown, &painted] {
            shown = true;
            painted = false;
        });
        const auto measure = [&](const std::function<void()>& request, std::vector<double>& times) {
            shown = false;
            QElapsedTimer timer;
            timer.start();
            request();
            longest_stall = std::max(longest_stall, longest_stall_until(shown));
            longest_stall = std::max(longest_stall, longest_stall_until(painted));
            times.push_back(elapsed_ms(timer));
        };
        measure([window] { window->bottom_toolbar()->isobaths_switch()->setChecked(true); }, surface_ms);
        status = window->bottom_status()->text();
        measure([window] { window->bottom_toolbar()->interval_box()->setCurrentText(QStringLiteral("5 м")); },
                lines_ms);
        delete window;
    }
    std::printf("bottom of %zu points in the map window: shown after %.0f ms (median %.0f), a new interval "
                "after %.0f ms (median %.0f), best of %d\n",
                table->row_count(), best(surface_ms), median(surface_ms), best(lines_ms), median(lines_ms),
                runs);
    std::printf("    %s\n", qPrintable(status));
    std::printf("    longest hold of the event loop meanwhile: %.0f ms  (target %.0f ms: %s)\n",
                longest_stall, bottom_stall_target_ms, verdict(longest_stall <= bottom_stall_target_ms));
    return 0;
}

int bench_map(std::size_t points, int runs) {
    const auto table = std::make_shared<const SonarTable>(lake_table(points));
    std::vector<double> first_picture;
    std::vector<double> redraw;
    std::vector<double> first_picture_cpu;
    std::vector<double> redraw_cpu;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        double cpu_start = cpu_ms();
        timer.start();
        // What "Карта" does once it holds the current table.
        SonarMapWindow* window = SonarAnalyzerFrame::make_map_window(table, SonarMapValue::temperature);
        if (window == nullptr) {
            std::fprintf(stderr, "orvenil-gui-bench: the lake gave nothing to draw\n");
            return 1;
        }
        // The whole figure, as on a desktop screen, even where the headless screen is smaller.
        window->resize(window->sizeHint());
        bool painted = false;
        QObject::connect(window->plot(), &SonarMapPlot::painted, [&painted] { painted = true; });
        window->show();
        wait_until(painted);
        first_picture.push_back(elapsed_ms(timer));
        first_picture_cpu.push_back(cpu_ms() - cpu_start);

        QCPAxis* x = window->plot()->xAxis;
        QCPAxis* y = window->plot()->yAxis;
        for (int i = 0; i < redraws_per_run; ++i) {
            const double factor = i % 2 == 0 ? 0.7 : 1 / 0.7;
            x->scaleRange(factor, x->range().center());
            y->scaleRange(factor, y->range().center());
            cpu_start = cpu_ms();
            timer.restart();
            window->plot()->replot(QCustomPlot::rpImmediateRefresh);
            redraw.push_back(elapsed_ms(timer));
            redraw_cpu.push_back(cpu_ms() - cpu_start);
        }
        delete window;
    }
    std::printf("map %zu points: first picture %.0f ms, redraw %.0f ms\n", points, best(first_picture),
                best(redraw));
    std::printf(
        "    first picture: best %.0f ms, median %.0f ms of %d; processor time best %.0f ms  (target %.0f "
        "ms: %s)\n",
        best(first_picture), median(first_picture), runs, best(first_picture_cpu), first_picture_target_ms,
        verdict(best(first_picture) <= first_picture_target_ms));
    std::printf(
        "    redraw after a zoom: best %.0f ms, median %.0f ms of %zu; processor time best %.0f ms  (target "
        "%.0f ms: %s)\n",
        best(redraw), median(redraw), redraw.size(), best(redraw_cpu), redraw_target_ms,
        verdict(best(redraw) <= redraw_target_ms));

    // The status line's look-ups: the index is built at the first mouse move, then asked at every move.
    const SonarMapData data = sonar_map_data(*table, SonarMapValue::temperature);
    double cpu_start = cpu_ms();
    const NearestPointIndex index(data.longitude, data.latitude);
    const double build_ms = cpu_ms() - cpu_start;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> lon(37.47, 37.53);
    std::uniform_real_distribution<double> lat(55.98, 56.02);
    constexpr int questions = 10000;
    std::size_t checksum = 0;
    cpu_start = cpu_ms();
    for (int i = 0; i < questions; ++i) {
        checksum += index.nearest(lon(random), lat(random), 16000, 30000).value_or(0);
    }
    std::printf("    nearest point for the status line (processor time): index built in %.0f ms, %.1f us per "
                "look-up  (%zu)\n",
                build_ms, (cpu_ms() - cpu_start) * 1000 / questions, checksum % 10);
    return 0;
}

// Answers the panel's dialogs as a user who picked the files and a target would.
class BenchDialogs final : public Dialogs {
public:
    BenchDialogs(QStringList files, QString target) : files_(std::move(files)), target_(std::move(target)) {}

    bool finished = false;
    QString failure;

    QString open_file(QWidget*, const QList<FileFilter>&) override { return {}; }
    QStringList open_files(QWidget*, const QList<FileFilter>&) override { return files_; }
    QString save_file(QWidget*, const QList<FileFilter>&, const QString&) override { return target_; }
    void information(QWidget*, const QString& title, const QString& text) override {
        finished = true;
        if (title != QStringLiteral("Успех")) {
            failure = text;
        }
    }
    void warning(QWidget*, const QString&, const QString& text) override { fail(text); }
    void error(QWidget*, const QString&, const QString& text) override { fail(text); }
    int exec(QDialog&) override { return 0; }

private:
    void fail(const QString& text) {
        finished = true;
        failure = text;
    }

    QStringList files_;
    QString target_;
};

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int bench_panel(const QString& converter, const QString& out_dir, const QStringList& inputs, int runs) {
    const QString convert_csv = out_dir + QStringLiteral("/convert.csv");
    const QString panel_csv = out_dir + QStringLiteral("/panel.csv");
    std::vector<double> convert_ms;
    std::vector<double> panel_ms;
    std::vector<double> convert_cpu;
    std::vector<double> panel_cpu;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QElapsedTimer timer;
        const double children_before = children_cpu_ms();
        timer.start();
        process.start(converter,
                      QStringList{QStringLiteral("sonar-csv"), QStringLiteral("--overwrite"), convert_csv} +
                          inputs);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "orvenil-gui-bench: %s failed: %s\n", qPrintable(converter),
                         process.readAllStandardError().constData());
            return 1;
        }
        convert_ms.push_back(elapsed_ms(timer));
        convert_cpu.push_back(children_cpu_ms() - children_before);

        BenchDialogs dialogs(inputs, panel_csv);
        set_dialogs(&dialogs);
        {
            SonarAnalyzerFrame panel;
            panel.select();
            const double cpu_before = cpu_ms();
            timer.restart();
            panel.start();
            wait_until(dialogs.finished);
            panel_ms.push_back(elapsed_ms(timer));
            panel_cpu.push_back(cpu_ms() - cpu_before);
        }
        set_dialogs(nullptr);
        if (!dialogs.failure.isEmpty()) {
            std::fprintf(stderr, "orvenil-gui-bench: the panel said: %s\n", qPrintable(dialogs.failure));
            return 1;
        }
    }
    if (file_bytes(convert_csv) != file_bytes(panel_csv)) {
        std::fprintf(stderr, "orvenil-gui-bench: the panel's table differs from orvenil-convert's\n");
        return 1;
    }
    const double pauses = pause_per_file_ms * inputs.size();
    const double difference = best(panel_ms) - best(convert_ms);
    std::printf("sonar %lld files: panel worker %.0f ms, orvenil-convert %.0f ms, difference %.0f ms "
                "(the panel's pauses: %.0f ms)\n",
                static_cast<long long>(inputs.size()), best(panel_ms), best(convert_ms), difference, pauses);
    std::printf("    best of %d each (medians %.0f and %.0f ms); the same table byte for byte\n", runs,
                median(panel_ms), median(convert_ms));
    std::printf("    processor time, best: panel %.0f ms, orvenil-convert %.0f ms (the pauses take none)\n",
                best(panel_cpu), best(convert_cpu));
    // The allowance beyond the pauses is the machine's noise: 5 % of the converter's time.
    std::printf("    panel adds no more than its pauses (+5 %% noise): %s\n",
                verdict(difference <= pauses + 0.05 * best(convert_ms)));
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: orvenil-gui-bench map [--points N] [--runs R]\n"
                         "       orvenil-gui-bench bottom [--points N] [--runs R]\n"
                         "       orvenil-gui-bench panel CONVERTER OUT_DIR IN.gpx... [--runs R]\n");
    return 2;
}

int run(const QStringList& args) {
    if (args.isEmpty()) {
        return usage();
    }
    QStringList rest = args.mid(1);
    int runs = 5;
    std::size_t points = 1'000'000;
    for (qsizetype i = 0; i + 1 < rest.size();) {
        if (rest[i] == QStringLiteral("--runs")) {
            runs = std::max(1, rest[i + 1].toInt());
        } else if (rest[i] == QStringLiteral("--points")) {
            points = std::max<qulonglong>(1, rest[i + 1].toULongLong());
        } else {
            ++i;
            continue;
        }
        rest.remove(i, 2);
    }
    if (args[0] == QStringLiteral("map") && rest.isEmpty()) {
        return bench_map(points, runs);
    }
    if (args[0] == QStringLiteral("bottom") && rest.isEmpty()) {
        return bench_bottom(points, runs);
    }
    if (args[0] == QStringLiteral("panel") && rest.size() >= 3) {
        return bench_panel(rest[0], rest[1], rest.mid(2), runs);
    }
    return usage();
}

} // namespace
} // namespace orvenil::bench

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    QApplication::setQuitOnLastWindowClosed(false);
    return orvenil::bench::run(QApplication::arguments().mid(1));
}
