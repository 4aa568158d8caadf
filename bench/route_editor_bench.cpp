// How long the route editor keeps the window busy with a large route: loading a sonar log of tens of
// thousands of points into a shown editor (reading, listing and the first paint), and deleting or moving a
// point in such a route. Runs with the offscreen platform unless another is named.

#include "sonar_gpx_generation.h"

#include "route/ui/route_editor_frame.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/theme.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace orvenil::bench {
namespace {

// The editor's reports go nowhere; no dialog is ever shown.
class SilentDialogs final : public Dialogs {
public:
    QString open_file(QWidget*, const QList<FileFilter>&) override { return {}; }
    QStringList open_files(QWidget*, const QList<FileFilter>&) override { return {}; }
    QString save_file(QWidget*, const QList<FileFilter>&, const QString&) override { return {}; }
    void information(QWidget*, const QString&, const QString& text) override { last_report = text; }
    void warning(QWidget*, const QString&, const QString& text) override { last_report = text; }
    void error(QWidget*, const QString&, const QString& text) override { last_report = text; }
    int exec(QDialog&) override { return 0; }

    QString last_report;
};

std::vector<std::filesystem::path>& sample_files() {
    static std::vector<std::filesystem::path> files;
    return files;
}

// A sonar log of about `bytes` bytes in the temporary folder, made once per size and removed at the end.
std::filesystem::path sample_file(std::uint64_t bytes) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orvenil_route_bench_" + std::to_string(bytes) + ".gpx");
    if (std::find(sample_files().begin(), sample_files().end(), path) == sample_files().end()) {
        std::ofstream(path, std::ios::binary)
            << generate_sonar_gpx_text({bytes, false, false, RootNamespace::gpx11});
        sample_files().push_back(path);
    }
    return path;
}

std::unique_ptr<RouteEditorFrame> shown_editor() {
    auto frame = std::make_unique<RouteEditorFrame>();
    frame->resize(930, 600);
    frame->show();
    QApplication::processEvents();
    return frame;
}

void select_first_line(RouteEditorFrame& frame) {
    auto* listbox = frame.findChild<QListView*>(QStringLiteral("listbox"));
    listbox->selectionModel()->setCurrentIndex(listbox->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect);
}

// From the call to the moment the window has processed everything the load caused, its first paint of the
// new lines included: the time the window does not answer.
void load_large_file(benchmark::State& state) {
    const std::filesystem::path path = sample_file(static_cast<std::uint64_t>(state.range(0)));
    SilentDialogs dialogs;
    set_dialogs(&dialogs);
    std::size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<RouteEditorFrame> frame = shown_editor();
        state.ResumeTiming();
        frame->load_gpx_files({qstring_from_path(path)});
        QApplication::processEvents();
        state.PauseTiming();
        points = frame->all_points().size();
        frame.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    set_dialogs(nullptr);
    if (points == 0) {
        state.SkipWithError(("no points loaded: " + dialogs.last_report.toStdString()).c_str());
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(load_large_file)->Arg(5'000'000)->Arg(20'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One edit of a large route, from the first line (the most lines to shift), until the window is idle again.
void edit_large_route(benchmark::State& state, bool remove) {
    const std::filesystem::path path = sample_file(20'000'000);
    SilentDialogs dialogs;
    set_dialogs(&dialogs);
    std::unique_ptr<RouteEditorFrame> frame = shown_editor();
    frame->load_gpx_files({qstring_from_path(path)});
    QApplication::processEvents();
    for (auto _ : state) {
        select_first_line(*frame);
        if (remove) {
            frame->delete_point();
        } else {
            frame->move_point(0, static_cast<int>(frame->all_points().size()) - 1);
        }
        QApplication::processEvents();
    }
    state.counters["points"] = static_cast<double>(frame->all_points().size());
    frame.reset();
    set_dialogs(nullptr);
}
// A fixed number of edits, so that the deletions never empty the route.
BENCHMARK_CAPTURE(edit_large_route, delete_first, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(edit_large_route, move_first_to_end, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

} // namespace
} // namespace orvenil::bench

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::filesystem::path& file : orvenil::bench::sample_files()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return 0;
}
