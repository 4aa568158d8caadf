// sonar-map-picture: draws the map of sonar GPX files as the tab does and saves it as a PNG picture (the
// README's docs/map.png comes from a generated lake file this way).
//
//   sonar-map-picture [--depth] OUT.png IN.gpx...

#include "sonar/core/sonar_table.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_map_window.h"
#include "ui/paths.h"
#include "ui/theme.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

// Turns the command line into one joined table, shows it in a map window, waits for the first
// paint and writes the picture from that window. It returns 2 for wrong usage and 1 when reading,
// drawing or writing fails.
int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed; a value
    // set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    QStringList args = QApplication::arguments().mid(1);
    // Removing the flag wherever it stands leaves the output first and the inputs after it.
    const bool depth = args.removeAll(QStringLiteral("--depth")) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sonar-map-picture [--depth] OUT.png IN.gpx...\n");
        return 2;
    }
    std::vector<orvenil::SonarFileTable> tables;
    for (const QString& input : args.mid(1)) {
        try {
            // The first file that throws ends the run, before any picture is written.
            tables.push_back(orvenil::parse_sonar_gpx(orvenil::path_from_qstring(input)));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "sonar-map-picture: %s: %s\n", qPrintable(input), error.what());
            return 1;
        }
    }
    const auto table =
        std::make_shared<const orvenil::SonarTable>(orvenil::join_sonar_tables(std::move(tables)));
    orvenil::SonarMapWindow* window = orvenil::SonarAnalyzerFrame::make_map_window(
        table, depth ? orvenil::SonarMapValue::depth : orvenil::SonarMapValue::temperature);
    if (window == nullptr) {
        std::fprintf(stderr, "sonar-map-picture: nothing to draw\n");
        return 1;
    }
    // The whole figure, even where the headless screen is smaller.
    window->resize(window->sizeHint());
    bool painted = false;
    // Connected before the window is shown, so the first paint cannot be missed and leave the loop
    // below waiting.
    QObject::connect(window->plot(), &orvenil::SonarMapPlot::painted, [&painted] { painted = true; });
    window->show();
    while (!painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const QString failure = window->write_picture(args[0]);
    // Deleted before the result is checked, so both exits free it; the table is still held here
    // for the row count.
    delete window;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "sonar-map-picture: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("sonar-map-picture: %zu points drawn into %s\n", table->row_count(), qPrintable(args[0]));
    return 0;
}
