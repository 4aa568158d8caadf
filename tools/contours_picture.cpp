// contours-picture: the README's docs/contours.png. A generated lake, sounded along east-west boat tracks as
// an angler maps a lake (a bay left out, a few lost-bottom readings), drawn by depth in the map window with
// the switch "Изобаты" on: the surface, its labelled isobaths and the points over them.
//
//   contours-picture OUT.png

#include "sonar/core/sonar_table.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_map_window.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QLabel>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

constexpr double centre_lat = 56.0;
constexpr double centre_lon = 37.5;
constexpr double metres_per_lat_degree = 6378137.0 * std::numbers::pi / 180.0;
constexpr double track_spacing_m = 25.0;
constexpr double point_spacing_m = 5.0;

// The shore's distance from the centre in each direction: a lake of about 1.4 by 1.2 km with a few bays.
double shore_radius(double x, double y) {
    const double angle = std::atan2(y, x);
    return 650.0 * (1.0 + 0.14 * std::sin(3.0 * angle) + 0.08 * std::cos(2.0 * angle + 0.6));
}

double gauss(double x, double y, double cx, double cy, double sigma) {
    return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2.0 * sigma * sigma));
}

// A bowl 12 m deep with a shoal rising to 3 m in the north-east and a hole to 17 m in the west.
double depth_at(double x, double y) {
    const double share = std::hypot(x, y) / shore_radius(x, y);
    const double bowl = 0.6 + 11.5 * (1.0 - share * share);
    return bowl - 7.0 * gauss(x, y, 230.0, 170.0, 90.0) + 5.5 * gauss(x, y, -260.0, -60.0, 60.0);
}

// The same jitter with every compiler (splitmix64).
double jitter(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e37'79b9'7f4a'7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-52 - 1.0;
}

orvenil::SonarTable surveyed_lake() {
    const double metres_per_lon_degree =
        metres_per_lat_degree * std::cos(centre_lat * std::numbers::pi / 180.0);
    std::uint64_t state = 0x1a4e;
    orvenil::SonarFileTable file{"lake.gpx", {}};
    int index = 0;
    for (double y = -800.0; y <= 800.0; y += track_spacing_m) {
        for (double x = -900.0; x <= 900.0; x += point_spacing_m) {
            const double px = x + jitter(state);
            const double py = y + jitter(state);
            // The south-east bay was never entered.
            if (std::hypot(px, py) > shore_radius(px, py) - 15.0 || (px > 330.0 && py < -200.0)) {
                continue;
            }
            // Now and then the sonar lost the bottom.
            const double depth = ++index % 997 == 0 ? 0.0 : depth_at(px, py) + 0.05 * jitter(state);
            file.points.push_back(orvenil::PointRecord::read("", centre_lat + py / metres_per_lat_degree,
                                                             centre_lon + px / metres_per_lon_degree, depth,
                                                             std::nullopt, orvenil::PointKind::trkpt));
        }
    }
    orvenil::SonarTable table;
    table.files.push_back(std::move(file));
    return table;
}

void wait_until(const bool& flag) {
    while (!flag) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: contours-picture OUT.png\n");
        return 2;
    }
    const auto table = std::make_shared<const orvenil::SonarTable>(surveyed_lake());
    orvenil::SonarMapWindow* window =
        orvenil::SonarAnalyzerFrame::make_map_window(table, orvenil::SonarMapValue::depth);
    window->resize(window->sizeHint());
    window->show();
    bool shown = false;
    QObject::connect(window, &orvenil::SonarMapWindow::bottom_shown, [&shown] { shown = true; });
    window->bottom_toolbar()->isobaths_switch()->setChecked(true);
    wait_until(shown);
    // The whole figure and the corrections beside it, even where the headless screen is smaller.
    window->resize(window->sizeHint());
    bool painted = false;
    QObject::connect(window->plot(), &orvenil::SonarMapPlot::painted, [&painted] { painted = true; });
    window->plot()->replot(QCustomPlot::rpQueuedReplot);
    wait_until(painted);
    const QString failure = window->write_picture(args[0]);
    const QString status = window->bottom_status()->text();
    delete window;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "contours-picture: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("contours-picture: %zu points; %s; drawn into %s\n", table->row_count(), qPrintable(status),
                qPrintable(args[0]));
    return 0;
}
