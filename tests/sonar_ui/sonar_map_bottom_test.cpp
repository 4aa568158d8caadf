// The lake bottom in the map window: the switch, the surface and its labelled isobaths, the controls that
// redraw them, the messages of hopeless inputs, the export, and the worker behind it all.
#include "contours/bowl_lake.h"
#include "contours/contour_messages.h"
#include "gpx/gpx_reader.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/depth_corrections_panel.h"
#include "sonar/ui/isobath_lines.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_map_window.h"
#include "sonar/ui/sonar_scatter.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/paths.h"
#include "ui/toggle_switch.h"
#include "ui/worker_pool.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <set>

namespace orvenil {
namespace {

namespace fs = std::filesystem;
using Kind = DialogCall::Kind;
using testing::BowlLake;
using ::testing::EndsWith;
using ::testing::StartsWith;

// A computation here takes a second or two under the sanitizers; this only keeps a broken test from hanging.
constexpr int patience_ms = 120'000;

// The bowl, 600 m across, sounded along east-west tracks 20 m apart, in "spring.gpx"; "autumn.gpx" brings
// only water temperatures.
BowlLake small_lake() {
    BowlLake lake;
    lake.radius_m = 300.0;
    return lake;
}

// Builds three blocks: the depths in "spring.gpx", one temperature point in "autumn.gpx", and a
// second "spring.gpx" block without points. The repeated name and the file without depths are what
// the row count of the corrections table is tested against. An empty keep_track is handed on as it
// is; a given one decides by a track's metres north of the centre whether the track is kept.
std::shared_ptr<const SonarTable> lake_table(const BowlLake& lake,
                                             const std::function<bool(double)>& keep_track = {}) {
    SonarTable table;
    table.files.push_back({"spring.gpx", lake.points(keep_track)});
    table.files.push_back({"autumn.gpx",
                           {PointRecord::read("T", lake.frame.centre_lat, lake.frame.centre_lon, std::nullopt,
                                              14.5, PointKind::trkpt)}});
    table.files.push_back({"spring.gpx", {}});
    return std::make_shared<const SonarTable>(std::move(table));
}

// Puts all the points into one block, "lake.gpx", for tests in which the file a point came from
// plays no part.
std::shared_ptr<const SonarTable> table_of(std::vector<PointRecord> points) {
    SonarTable table;
    table.files.push_back({"lake.gpx", std::move(points)});
    return std::make_shared<const SonarTable>(std::move(table));
}

// The whole bowl's isobaths: a ring at every metre from 1 to 10 m, but a ring that reaches beyond the
// northmost and southmost tracks, where nothing was measured, is cut there into two lines.
std::size_t whole_bowl_lines(const BowlLake& lake) {
    // The outermost tracks run half a spacing inside the shore: with a radius of 300 m and tracks
    // 20 m apart, at 290 m north and south. A ring of radius 295 m would therefore count as two
    // lines, and one of 280 m as one.
    const double outermost_track = lake.radius_m - lake.track_spacing_m / 2.0;
    std::size_t lines = 0;
    for (int depth = 1; depth <= 10; ++depth) {
        lines += lake.radius_of_depth(depth) > outermost_track ? 2 : 1;
    }
    return lines;
}

// The sum of the differences of the three channels, from 0 for equal colours to 765 for black
// against white. Alpha is left out.
int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Owns one map window at a time and gives the tests short ways to its parts. The helpers
// dereference the window unchecked, so a test has to call open() before using them.
class BottomWindowTest : public orvenil::testing::TempDirTest {
protected:
    // The order matters: the window goes first, then the pool is waited for, then the events which
    // the workers queued are delivered while the application is idle. The base class tears down
    // last, when no worker can still be running.
    void TearDown() override {
        window.reset();
        // No worker outlives the test: each ends soon once its window is gone.
        EXPECT_TRUE(worker_pool().waitForDone(patience_ms));
        QCoreApplication::processEvents();
        orvenil::testing::TempDirTest::TearDown();
    }

    // Replaces the window of an earlier call, which is destroyed here, so a loop over cases gets a
    // fresh window each time. References and pointers taken from the earlier window must not be
    // used afterwards.
    SonarMapWindow& open(std::shared_ptr<const SonarTable> table, SonarMapValue kind = SonarMapValue::depth) {
        window.reset(SonarAnalyzerFrame::make_map_window(std::move(table), kind));
        // The unique_ptr owns the window. Were it also to delete itself on closing, it would be
        // destroyed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    ToggleSwitch& isobaths_switch() const { return *window->bottom_toolbar()->isobaths_switch(); }

    // Runs the event loop until the window reports no work, then replots at once, so that pixels
    // and labels read afterwards belong to the new bottom. A failed ASSERT leaves only this
    // helper: the calling test goes on.
    void wait_for_bottom() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->bottom_busy(); }, patience_ms));
        window->plot()->replot();
    }

    // A click toggles, so this expects the switch to be off; called on a window already switched
    // on, it would turn the isobaths off and fail at the assertion.
    void switch_on() const {
        isobaths_switch().click();
        ASSERT_TRUE(isobaths_switch().isChecked());
        wait_for_bottom();
    }

    QString status() const { return window->bottom_status()->text(); }
    // A reference into the window's own item, not a copy: it is good only as long as the window
    // lives, and what it shows changes with the next redraw.
    const std::vector<Isobath>& lines() const { return window->isobath_lines()->lines(); }

    // Converts degrees to the plot's pixels with the axis ranges of this moment, rounded to the
    // nearest pixel. After a zoom, a resize or a new layout the result has to be computed again.
    QPoint pixel_at(double lon, double lat) const {
        return QPointF(window->plot()->xAxis->coordToPixel(lon), window->plot()->yAxis->coordToPixel(lat))
            .toPoint();
    }

    // The farthest any point of the lines at this depth lies from the circle of the given radius.
    double farthest_from_ring(double depth, double radius, const BowlLake& lake) const {
        // Goes over every line of the level, since a ring may come in several pieces. If no line
        // has this depth, the answer is infinity instead of 0, so that a check such as "at most
        // one cell" fails rather than passing on nothing.
        double farthest = 0.0;
        std::size_t points = 0;
        for (const Isobath& line : lines()) {
            if (std::abs(line.depth_m - depth) > 1e-9) {
                continue;
            }
            for (const GeoPoint& point : line.points) {
                farthest = std::max(farthest,
                                    std::abs(lake.frame.distance_from_centre(point.lon, point.lat) - radius));
                ++points;
            }
        }
        return points > 0 ? farthest : std::numeric_limits<double>::infinity();
    }

    // Needs a surface to exist, so it is called only after a bottom has been built.
    double cell_size_m() const { return window->bottom_surface()->grid.cell_size_m; }

    std::unique_ptr<SonarMapWindow> window;
};

// Follows one window through the whole cycle: before the switch, while the worker runs, with the
// bottom shown, and off again. The survey has a gap on purpose, so that the blank band and the
// broken rings are tested along with the covered parts.
TEST_F(BottomWindowTest, SwitchingOnShowsTheSurfaceUnderSmallerPointsAndLabelledIsobaths) {
    const BowlLake lake = small_lake();
    // No track crosses the band 90 to 190 m north of the centre: wider than the automatic largest gap, 2.5
    // spacings of the tracks (some 50 m).
    SonarMapWindow& map = open(lake_table(lake, [](double y) { return y < 90.0 || y > 190.0; }));
    // Kept from before the switch: the markers are later compared with it twice, first as less
    // than half of it, and at the end as equal to it again.
    const double full_marker = map.scatter()->marker_diameter();
    EXPECT_TRUE(isobaths_switch().isEnabled());
    EXPECT_FALSE(isobaths_switch().isChecked()) << "off at first";
    EXPECT_FALSE(map.bottom_toolbar()->gap_box()->isEnabled());
    EXPECT_EQ(map.bottom_toolbar()->gap_box()->text(), QStringLiteral("авто"));
    EXPECT_EQ(map.bottom_toolbar()->largest_gap_m(), std::nullopt) << "the survey's own gap";
    EXPECT_FALSE(map.surface_map()->visible());
    EXPECT_FALSE(map.corrections_dock()->isVisible());

    // Clicked directly instead of through switch_on(), which would wait for the result: the busy
    // state, its message and the disabled save action can be seen only before the event loop runs
    // again.
    isobaths_switch().click();
    EXPECT_TRUE(map.bottom_busy()) << "the work is handed to a worker; the window goes on";
    EXPECT_EQ(status(), QStringLiteral("Строится поверхность дна…"));
    EXPECT_FALSE(map.bottom_toolbar()->save_action()->isEnabled())
        << "nothing to save until the lines are in";
    wait_for_bottom();

    // These two must be ASSERTs, because everything below reads the surface and its grid.
    ASSERT_NE(map.bottom_surface(), nullptr);
    ASSERT_EQ(map.bottom_surface()->status, SurfaceStatus::built) << map.bottom_surface()->message;
    // The automatic gap must lie above the 20 m between neighbouring tracks, or the surface would
    // fall into stripes, and below the 100 m from 90 to 190 m, or the band would be filled in.
    EXPECT_GT(map.bottom_surface()->largest_gap_m, 20.0);
    EXPECT_LT(map.bottom_surface()->largest_gap_m, 100.0) << "narrower than the band nobody crossed";
    EXPECT_TRUE(map.bottom_toolbar()->gap_box()->toolTip().endsWith(
        QStringLiteral("Авто для этой съёмки: %1 м").arg(std::lround(map.bottom_surface()->largest_gap_m))));
    // The band breaks the rings into pieces, as many as the tracks around it leave; their count is the
    // whole lake's business (below), here only the form of the line.
    EXPECT_THAT(status().toStdString(), StartsWith("Изобаты: "));
    EXPECT_THAT(status().toStdString(), EndsWith(" линий через 1 м; отброшено 0 точек"));
    EXPECT_TRUE(map.bottom_toolbar()->save_action()->isEnabled());
    EXPECT_TRUE(map.corrections_dock()->isVisible());
    QTableWidget& files = *map.depth_corrections()->level_table();
    EXPECT_EQ(files.horizontalHeaderItem(0)->text(), QStringLiteral("Файл"));
    EXPECT_EQ(files.horizontalHeaderItem(1)->text(), QStringLiteral("Поправка уровня, м"));
    ASSERT_EQ(files.rowCount(), 1) << "each source file with depths once; autumn.gpx has temperatures alone";
    EXPECT_EQ(files.item(0, 0)->text(), QStringLiteral("spring.gpx"));

    // The grid's cells are the colour map's, placed by their centres.
    const DepthGrid& grid = map.bottom_surface()->grid;
    EXPECT_LE(grid.columns, 2000u);
    QCPColorMapData& cells = *map.surface_map()->data();
    ASSERT_EQ(cells.keySize(), int(grid.columns));
    ASSERT_EQ(cells.valueSize(), int(grid.rows));
    // A QCPColorMap's range runs from the centre of its first cell to the centre of its last,
    // while the grid's edges are the outer sides of those cells. With a grid from 37.00 to 38.00
    // in 100 columns a cell is 0.01 wide, and the range must be 37.005 to 37.995.
    const double cell_width = (grid.east - grid.west) / double(grid.columns);
    EXPECT_DOUBLE_EQ(cells.keyRange().lower, grid.west + cell_width / 2);
    EXPECT_DOUBLE_EQ(cells.keyRange().upper, grid.east - cell_width / 2);
    EXPECT_TRUE(map.surface_map()->visible());
    EXPECT_LT(map.scatter()->marker_diameter(), full_marker / 2);
    EXPECT_TRUE(map.scatter()->darkened());

    // The picture (without the grid, whose lines cross the lake's middle): the bottom's colour between the
    // tracks there, nothing (white) outside the lake and in the band nobody crossed.
    map.plot()->xAxis->grid()->setVisible(false);
    map.plot()->yAxis->grid()->setVisible(false);
    const QImage picture = map.plot()->toPixmap().toImage();
    const QPoint middle = pixel_at(lake.frame.lon_of(0.0), lake.frame.lat_of(0.0));
    // The tracks nearest to the centre run 10 m north and 10 m south of it, so the surface between
    // them has the depth measured at 10 m from the centre and not the bowl's deepest value. A
    // small colour difference is allowed.
    const QRgb expected =
        map.surface_map()->gradient().color(lake.depth_at(10.0), map.surface_map()->dataRange());
    EXPECT_LE(distance(picture.pixel(middle), expected), 12);
    // 140 m north is the middle of the band from 90 to 190 m without tracks. The next point, 310 m
    // east and 310 m south, is about 438 m from the centre and so well outside the 300 m shore.
    EXPECT_EQ(picture.pixel(pixel_at(lake.frame.lon_of(0.0), lake.frame.lat_of(140.0))), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(pixel_at(lake.frame.lon_of(310.0), lake.frame.lat_of(-310.0))),
              qRgb(255, 255, 255));

    // The lines: rings at the true radius where tracks cover them, each level labelled on its line.
    for (const double level : {2.0, 5.0, 8.0}) {
        SCOPED_TRACE(level);
        EXPECT_LE(farthest_from_ring(level, lake.radius_of_depth(level), lake), cell_size_m());
    }
    const std::vector<IsobathLabel>& labels = map.isobath_lines()->labels();
    const QPointF lake_centre = pixel_at(lake.frame.lon_of(0.0), lake.frame.lat_of(0.0));
    std::set<QString> texts;
    // Metres per degree times the degrees shown, divided by the height of the plot area in pixels.
    // It turns the pixel rounding of a label's place into metres for the tolerance below.
    const double metres_per_pixel =
        lake.frame.metres_per_lat_degree() * map.plot()->yAxis->range().size() / map.map_rect()->height();
    for (const IsobathLabel& label : labels) {
        SCOPED_TRACE(label.text.toStdString());
        texts.insert(label.text);
        ASSERT_TRUE(label.text.endsWith(QStringLiteral(" м")));
        // Reads the depth back from the label: the last two characters, the space and the letter,
        // are cut off and the decimal comma becomes a point, so "2,5 м" gives 2.5.
        const double depth = label.text.chopped(2).replace(',', '.').toDouble();
        const double lon = map.plot()->xAxis->pixelToCoord(label.centre.x());
        const double lat = map.plot()->yAxis->pixelToCoord(label.centre.y());
        // One cell for the line itself, as above, and two pixels for placing the label on it.
        EXPECT_NEAR(lake.frame.distance_from_centre(lon, lat), lake.radius_of_depth(depth),
                    cell_size_m() + 2 * metres_per_pixel);
        // The text's top faces away from the middle, where the bowl is shallower.
        const double turn = label.angle_degrees * std::numbers::pi / 180.0;
        // The direction in which the text's top points, in pixels with y growing downwards. At 0
        // degrees it is (0, -1), straight up; at 90 degrees (1, 0), to the right; at 180 degrees
        // (0, 1), down. A positive product with the direction from the centre to the label means
        // that the top faces outwards.
        const QPointF top(std::sin(turn), -std::cos(turn));
        const QPointF outwards = label.centre - lake_centre;
        EXPECT_GT(QPointF::dotProduct(top, outwards), 0.0) << "angle " << label.angle_degrees;
    }
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const IsobathLabel& label) {
        return std::abs(label.angle_degrees) > 90.0;
    })) << "south of the middle the shallower side is down: those labels read upside down";
    // Of the ten levels at least six must have found room for a label. Repeated labels of one
    // level count once, because the texts are gathered in a set.
    EXPECT_GE(texts.size(), 6u);
    EXPECT_TRUE(texts.count(QStringLiteral("5 м")));

    // Switching off needs no worker, so its effects are checked right after the click, without
    // waiting.
    isobaths_switch().click();
    EXPECT_FALSE(map.surface_map()->visible());
    EXPECT_TRUE(map.isobath_lines()->lines().empty());
    EXPECT_FALSE(map.corrections_dock()->isVisible());
    EXPECT_FALSE(map.bottom_status()->isVisible());
    EXPECT_EQ(map.scatter()->marker_diameter(), full_marker);
    EXPECT_FALSE(map.scatter()->darkened());
}

// The corrections table widens the window the first time; near the screen's right edge the window moves left
// rather than leave the table and the status line beyond the edge.
TEST_F(BottomWindowTest, TheWidenedWindowStaysOnTheScreen) {
    SonarMapWindow& map = open(lake_table(small_lake()));
    // The part of the screen free for windows, without task bars and the like, so the check does
    // not pass on a window half hidden behind one.
    const QRect available = map.screen()->availableGeometry();
    map.resize(available.width() / 2, available.height() / 2);
    // Leaves 10 pixels between the window's frame and the right edge. Any wider growth has to push
    // the window to the left, which is what the last two checks need.
    map.move(available.right() - map.frameGeometry().width() - 10, available.top());
    switch_on();
    QCoreApplication::processEvents(); // the window's place is settled once its layout has taken the table in
    ASSERT_TRUE(map.corrections_dock()->isVisible());
    EXPECT_GT(map.width(), available.width() / 2) << "the window grew by the table";
    EXPECT_LE(map.frameGeometry().right(), available.right());
    EXPECT_GE(map.frameGeometry().left(), available.left());
}

// Runs each control in a window of its own: the bottom is first built with the defaults, then one
// setting is changed and the result checked. A new control needs only a new entry in the table.
TEST_F(BottomWindowTest, EachControlRedrawsTheBottom) {
    const BowlLake lake = small_lake();
    struct Case {
        const char* name;
        std::function<void(SonarMapWindow&)> change;
        std::function<void(SonarMapWindow&)> check;
    };
    // Makes the check for a correction that is added to every depth. The line of level L then lies
    // where L minus the shift was measured: with 1 m added, the 3 m line runs along the bowl's 2 m
    // circle. The shift is captured by value, because it is gone once this function has returned.
    const auto rings_shifted_by = [&](double shift) {
        return [this, &lake, shift](SonarMapWindow&) {
            for (const double level : {3.0, 6.0}) {
                SCOPED_TRACE(level);
                EXPECT_LE(farthest_from_ring(level, lake.radius_of_depth(level - shift), lake),
                          cell_size_m());
            }
        };
    };
    const Case cases[] = {
        {"interval 2 m: the same surface, lines every 2 m",
         [](SonarMapWindow& map) {
             map.bottom_toolbar()->interval_box()->setCurrentText(QStringLiteral("2 м"));
         },
         [this](SonarMapWindow&) {
             // Without this the loop below would pass on an empty list of lines.
             ASSERT_FALSE(lines().empty());
             for (const Isobath& line : lines()) {
                 // The remainder of a division by 2 m: a line at 4 m gives 0 and passes, while one
                 // at 5 m gives 1 and fails.
                 EXPECT_DOUBLE_EQ(std::fmod(line.depth_m, 2.0), 0.0) << line.depth_m;
             }
             EXPECT_THAT(status().toStdString(), ::testing::HasSubstr("через 2 м"));
         }},
        {"largest gap 10 m, narrower than the tracks' spacing: nothing left",
         [](SonarMapWindow& map) { map.bottom_toolbar()->gap_box()->setValue(10); },
         [this](SonarMapWindow& map) {
             EXPECT_EQ(status(), QString::fromStdString(all_blank_text(10.0)));
             EXPECT_FALSE(map.surface_map()->visible());
             EXPECT_TRUE(lines().empty());
         }},
        {"transducer offset 1 m",
         [](SonarMapWindow& map) { map.depth_corrections()->offset_box()->setValue(1.0); },
         rings_shifted_by(1.0)},
        {"level correction of spring.gpx, 2 m",
         [](SonarMapWindow& map) { map.depth_corrections()->level_box(0)->setValue(2.0); },
         rings_shifted_by(2.0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SonarMapWindow& map = open(lake_table(lake));
        switch_on();
        EXPECT_EQ(
            status(),
            QStringLiteral("Изобаты: %1 линий через 1 м; отброшено 0 точек").arg(whole_bowl_lines(lake)));
        const BottomSurface* first = map.bottom_surface();
        // Created after the first bottom has been shown, so it counts only what the change below
        // brings: exactly one redraw.
        QSignalSpy shown(&map, &SonarMapWindow::bottom_shown);
        test.change(map);
        EXPECT_TRUE(map.bottom_busy());
        wait_for_bottom();
        EXPECT_EQ(shown.count(), 1);
        // Told by the beginning of the case's name, so renaming the interval case changes what is
        // expected of it.
        const bool lines_only = std::string(test.name).starts_with("interval");
        EXPECT_EQ(map.bottom_surface() == first, lines_only) << "only a new interval keeps the surface";
        test.check(map);
    }
}

// Works on the window without building a bottom: labels and their controls are matched through
// QLabel's buddy, then every visible control is asked for its accessible name, and last the file
// table is checked for its tooltip and its limits.
TEST_F(BottomWindowTest, EveryControlIsNamedByItsLabelAndLongFileNamesShowWhole) {
    const std::string long_name = "запись эхолота на северном плёсе водохранилища, второй день, утро.gpx";
    SonarTable table;
    table.files.push_back({long_name, small_lake().points()});
    table.files.push_back(
        {"temperatures.gpx", {PointRecord::read("T", 56.0, 37.5, std::nullopt, 14.5, PointKind::trkpt)}});
    SonarMapWindow& map = open(std::make_shared<const SonarTable>(std::move(table)));
    // Shown directly, as the isobaths stay off here. The events after it let the layout settle, on
    // which the width of the table's column below depends.
    map.corrections_dock()->show();
    QCoreApplication::processEvents();

    // The name a screen reader would get from Qt's accessibility interface, which need not be the
    // text set on the widget itself.
    const auto name_of = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    // A control labelled by a text carries that text as its name and is labelled by it for screen readers
    // (which read a drop-down list by the relation: the list's own name there is its current choice).
    const auto labelled_by = [](QWidget* widget) {
        QStringList texts;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label)) {
            texts << label->text(QAccessible::Name);
        }
        return texts;
    };
    // Gathers the controls that have a label, so that the three checks after the loop fail if one
    // of them loses its buddy. The loop alone would simply pass over it.
    std::set<QWidget*> labelled;
    for (QLabel* label : map.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            SCOPED_TRACE(label->text().toStdString());
            labelled.insert(label->buddy());
            EXPECT_EQ(label->buddy()->accessibleName(), label->text());
            EXPECT_EQ(labelled_by(label->buddy()), QStringList{label->text()});
        }
    }
    EXPECT_TRUE(labelled.count(map.bottom_toolbar()->gap_box()));
    EXPECT_TRUE(labelled.count(map.bottom_toolbar()->interval_box()));
    EXPECT_TRUE(labelled.count(map.depth_corrections()->offset_box()));
    EXPECT_EQ(name_of(map.bottom_toolbar()->gap_box()), QStringLiteral("Наибольший разрыв:"));
    // Every control shown has a name a screen reader can read.
    std::size_t controls = 0;
    for (QWidget* widget : map.findChildren<QWidget*>()) {
        // isVisibleTo() leaves out the controls hidden within the window. The three base classes
        // take in buttons of every kind, number boxes and drop-down lists.
        if (widget->isVisibleTo(&map) && (qobject_cast<QAbstractButton*>(widget) != nullptr ||
                                          qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                                          qobject_cast<QComboBox*>(widget) != nullptr)) {
            ++controls;
            EXPECT_FALSE(name_of(widget).isEmpty()) << widget->metaObject()->className();
        }
    }
    EXPECT_GE(controls, 8u) << "the two toolbars' five, the offset, the file's correction";

    // Only the file with depths has a correction; its name, too long for the column, shows whole on hover.
    QTableWidget& files = *map.depth_corrections()->level_table();
    ASSERT_EQ(files.rowCount(), 1);
    EXPECT_EQ(name_of(map.depth_corrections()->level_box(0)),
              QStringLiteral("Поправка уровня, м: ") + QString::fromStdString(long_name));
    const QRect cell = files.visualItemRect(files.item(0, 0));
    // The premise of the tooltip check: the name really is wider than its cell. With a shorter
    // name or a wider column the test would prove nothing.
    ASSERT_GT(files.fontMetrics().horizontalAdvance(QString::fromStdString(long_name)), cell.width());
    // The hover is made by hand and sent to the viewport, since that is the widget which receives
    // the events over a table's cells. The cell's rectangle is in the viewport's coordinates, and
    // the tooltip also needs the place on the screen.
    QHelpEvent hover(QEvent::ToolTip, cell.center(), files.viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(files.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(long_name));

    // The corrections cannot reach beyond what a depth can be corrected by.
    for (QDoubleSpinBox* box :
         {map.depth_corrections()->offset_box(), map.depth_corrections()->level_box(0)}) {
        EXPECT_GE(box->minimum(), -100.0);
        EXPECT_LE(box->maximum(), 100.0);
    }
}

// Logs of two days whose water stood 1.5 m apart: the corrections table says so and fits them on request.
TEST_F(BottomWindowTest, TheCorrectionsTableFitsTheLevelsOfFilesThatDisagree) {
    const BowlLake lake = small_lake();
    SonarTable table;
    table.files.push_back({"spring.gpx", lake.points()});
    // The same lake sounded along crossing tracks, with 1.5 m added to the depths. Where the
    // tracks of the two files meet, the difference of their levels can be measured.
    table.files.push_back({"summer.gpx", lake.north_south_points(1.5)});
    SonarMapWindow& map = open(std::make_shared<const SonarTable>(std::move(table)));
    DepthCorrectionsPanel& corrections = *map.depth_corrections();
    // Comparing the files' levels is work of its own beside building the bottom, so both must have
    // ended before the table is read.
    const auto wait_for_levels = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !map.levels_busy() && !map.bottom_busy(); }, patience_ms));
    };

    switch_on();
    wait_for_levels();

    ASSERT_TRUE(corrections.level_warning()->isVisible());
    // Only the beginning of the text is fixed; what follows the bracket depends on the data and is
    // left open.
    EXPECT_THAT(corrections.level_warning()->text().toStdString(),
                StartsWith("Уровни файлов «spring.gpx» и «summer.gpx» расходятся на 1,5 м (по "));
    // The second column after the file's name holds half of the 1.5 m difference, the share of one
    // file. Only the first seven characters are compared, as the rest of the cell depends on the
    // data.
    EXPECT_EQ(corrections.level_table()->item(0, 2)->text().left(7), QStringLiteral("0,75 м "));
    ASSERT_TRUE(corrections.fit_levels_button()->isEnabled());

    corrections.fit_levels_button()->click();
    EXPECT_TRUE(map.bottom_busy()) << "the bottom is built anew with the fitted levels";
    wait_for_levels();

    // The difference is shared between the files: with d measured in spring and d + 1.5 in summer,
    // d + 0.75 and d + 1.5 - 0.75 are the same depth. The tolerance of 0.015 m leaves room for
    // fitting and rounding.
    EXPECT_NEAR(corrections.level_box(0)->value(), 0.75, 0.015);
    EXPECT_NEAR(corrections.level_box(1)->value(), -0.75, 0.015);
    EXPECT_EQ(map.bottom_settings().level_corrections_m.size(), 2u);
    EXPECT_FALSE(corrections.level_warning()->isVisible()) << "fitted, they agree";
    EXPECT_EQ(corrections.level_table()->item(1, 2)->text().left(4), QStringLiteral("0 м "));
}

TEST_F(BottomWindowTest, ATemperatureMapOffersNoIsobaths) {
    const BowlLake lake = small_lake();
    std::vector<PointRecord> points = lake.points();
    // The points keep their depths and get temperatures as well. The isobaths are thus refused
    // because of the kind of map and not for want of depths.
    for (PointRecord& point : points) {
        point.temperature = 12.0 + point.lat - lake.frame.centre_lat;
    }
    SonarMapWindow& map = open(table_of(std::move(points)), SonarMapValue::temperature);
    EXPECT_FALSE(isobaths_switch().isEnabled());
    EXPECT_FALSE(isobaths_switch().toolTip().isEmpty()) << "it says why";
    EXPECT_FALSE(map.bottom_toolbar()->interval_box()->isEnabled());
    EXPECT_FALSE(map.bottom_toolbar()->save_action()->isEnabled());
    // A mouse click sent to the disabled switch must neither turn it on nor start any work.
    QTest::mouseClick(&isobaths_switch(), Qt::LeftButton);
    EXPECT_FALSE(isobaths_switch().isChecked());
    EXPECT_FALSE(map.bottom_busy());
    EXPECT_FALSE(map.corrections_dock()->isVisible());
}

TEST_F(BottomWindowTest, TheStatusTellsWhatWasLeftOutOrWhyThereIsNoBottom) {
    const BowlLake lake = small_lake();
    // Makes a point from metres east and north of the lake's centre and a depth.
    const auto point = [&lake](double x, double y, double depth) {
        return PointRecord::read("P", lake.frame.lat_of(y), lake.frame.lon_of(x), depth, std::nullopt,
                                 PointKind::trkpt);
    };
    std::vector<PointRecord> with_junk = lake.points();
    with_junk.push_back(point(2.0, 10.0, 0.0)); // the transducer out of the water
    with_junk.push_back(point(0.0, 0.0, 10.5));
    with_junk.back().lat += 10.0; // a fix a thousand kilometres away
    struct Case {
        const char* name;
        std::vector<PointRecord> points;
        std::string status;
        bool built;
    };
    // The status is compared by its ending, so the junk case need not name the number of lines. In
    // "two places" three points lie on two spots, hence the 2; "one line" runs along x = y; "one
    // depth" is a square with 3 m at each corner.
    const Case cases[] = {
        {"junk and a far fix", with_junk, "; отброшена 1 точка; далеко от остальных: 1", true},
        {"two places", {point(0, 0, 3), point(40, 0, 4), point(40, 0, 5)}, too_few_places_text(2), false},
        {"one line",
         {point(0, 0, 3), point(20, 20, 4), point(40, 40, 5), point(60, 60, 6)},
         one_line_text(),
         false},
        {"one depth",
         {point(0, 0, 3), point(30, 0, 3), point(0, 30, 3), point(30, 30, 3)},
         flat_bottom_text(3.0),
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SonarMapWindow& map = open(table_of(test.points));
        switch_on();
        EXPECT_THAT(status().toStdString(), EndsWith(test.status));
        EXPECT_EQ(map.surface_map()->visible(), test.built);
        // A tooltip is expected in the one case that builds a bottom, and none in the others,
        // whose text already gives the reason.
        EXPECT_EQ(map.bottom_status()->toolTip().isEmpty(), !test.built) << "the far fix is explained";
        if (test.built) {
            continue;
        }
        EXPECT_TRUE(lines().empty());
        // Made anew for each case, so the count of calls starts from zero. The single call must be
        // the message itself, without a file dialog before it.
        ScriptedDialogs dialogs;
        map.bottom_toolbar()->save_action()->trigger();
        ASSERT_EQ(dialogs.calls().size(), 1u) << "no file is asked for when there is nothing to write";
        EXPECT_EQ(dialogs.calls()[0].kind, Kind::information);
        EXPECT_EQ(dialogs.calls()[0].text, QString::fromStdString(no_isobaths_text()));
    }
}

// Lets a unique_ptr hold a dataset, which GDAL wants closed by GDALClose() instead of deleted.
struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// Returns the names of the lines in the order of the file, so that a test compares both the number
// and the order of features. A file that does not open fails the test and gives an empty list.
std::vector<std::string> feature_names(const fs::path& path) {
    // GDAL opens nothing before its drivers are registered; calling this again for the next file
    // does no harm.
    GDALAllRegister();
    std::unique_ptr<GDALDataset, DatasetCloser> dataset(
        GDALDataset::Open(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    std::vector<std::string> names;
    // A GPX file opens with a layer for each kind of object; the lines are its tracks.
    OGRLayer* layer = !dataset                        ? nullptr
                      : dataset->GetLayerCount() == 1 ? dataset->GetLayer(0)
                                                      : dataset->GetLayerByName("tracks");
    if (layer == nullptr) {
        ADD_FAILURE() << path << " does not open with its lines";
        return names;
    }
    // The layer belongs to the dataset, which therefore has to stay open until the loop has ended.
    for (const auto& feature : *layer) {
        names.push_back(feature->GetFieldAsString("name"));
    }
    return names;
}

TEST_F(BottomWindowTest, SavesTheIsobathsInTheFormatOfTheChosenFilter) {
    SonarMapWindow& map = open(lake_table(small_lake()));
    switch_on();
    ASSERT_GE(lines().size(), 5u);
    // What the files must hold, taken from the lines on the screen: a name for each line in order,
    // and the number of points in all of them together.
    std::vector<std::string> labels;
    std::size_t points = 0;
    for (const Isobath& line : lines()) {
        labels.push_back(isobath_label(line.depth_m));
        points += line.points.size();
    }

    ScriptedDialogs dialogs;
    const fs::path gpx = dir_ / "изобаты.gpx";
    const fs::path kml = dir_ / "изобаты.kml";
    const fs::path geojson = dir_ / "изобаты.geojson";
    // The answers are used up in this order: three good files, an unknown extension, a folder that
    // does not exist, and then the cancelled dialog. The loop below must trigger the action once
    // for each of the six.
    for (const fs::path& path : {gpx, kml, geojson, dir_ / "изобаты.txt", dir_ / "нет" / "изобаты.gpx"}) {
        dialogs.answer_save(qstring_from_path(path));
    }
    dialogs.answer_save(QString());
    for (int i = 0; i < 6; ++i) {
        map.bottom_toolbar()->save_action()->trigger();
    }

    ASSERT_EQ(dialogs.calls_of(Kind::save_file).size(), 6u);
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].filters,
              (QList<FileFilter>{{QStringLiteral("GPX"), QStringLiteral("*.gpx")},
                                 {QStringLiteral("KML"), QStringLiteral("*.kml")},
                                 {QStringLiteral("GeoJSON"), QStringLiteral("*.geojson")}}));
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].default_extension, QStringLiteral(".gpx"));

    // Our reader finds every point of every line in the GPX; GDAL reads the others back, a feature per line.
    const std::vector<PointRecord> read = UniversalGPXParser::parse_gpx_file(gpx);
    ASSERT_EQ(read.size(), points);
    EXPECT_NEAR(read.front().lon, lines().front().points.front().lon, 1e-9);
    EXPECT_EQ(feature_names(gpx), labels);
    EXPECT_EQ(feature_names(kml), labels);
    EXPECT_EQ(feature_names(geojson), labels);

    const std::vector<DialogCall> messages = dialogs.messages();
    // The two errors come in the order of the answers: first the unknown extension, then the
    // missing folder.
    ASSERT_EQ(messages.size(), 2u) << "a cancelled dialog writes nothing and says nothing";
    for (const DialogCall& message : messages) {
        EXPECT_EQ(message.kind, Kind::error);
        EXPECT_EQ(message.title, QStringLiteral("Ошибка записи"));
    }
    EXPECT_THAT(messages[0].text.toStdString(), StartsWith("Неизвестный формат файла изобат"));
    EXPECT_FALSE(messages[1].text.isEmpty());
    EXPECT_FALSE(fs::exists(dir_ / "изобаты.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "нет"));
    // Just the three good files may be in the folder: the failed attempts must leave neither a
    // partial file nor a new folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3)
        << "no temporary file is left behind";
}

// Starts a second computation while the first is under way and checks that only the second is
// shown, by the count of signals and by the text for the 10 m gap.
TEST_F(BottomWindowTest, ANewerRequestReplacesTheOneRunning) {
    SonarMapWindow& map = open(lake_table(small_lake()));
    QSignalSpy shown(&map, &SonarMapWindow::bottom_shown);
    isobaths_switch().click();
    // No events are processed between the click and this change, so the first result cannot have
    // been delivered before the second request is made.
    map.bottom_toolbar()->gap_box()->setValue(10);
    wait_for_bottom();
    // The window may be done while the first worker still runs. Waiting for the pool and
    // delivering its events gives a late result the chance to show, which the count below would
    // reveal.
    ASSERT_TRUE(worker_pool().waitForDone(patience_ms));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1) << "the first request's result never shows";
    EXPECT_EQ(status(), QString::fromStdString(all_blank_text(10.0)));
}

TEST_F(BottomWindowTest, ClosingTheWindowDuringAComputationIsSafe) {
    // Made without open(), which would keep the window alive after closing. The QPointer becomes
    // null when the window is deleted, and the fixture's own pointer stays empty.
    QPointer<SonarMapWindow> map =
        SonarAnalyzerFrame::make_map_window(lake_table(small_lake()), SonarMapValue::depth);
    map->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map.data()));
    map->bottom_toolbar()->isobaths_switch()->click();
    ASSERT_TRUE(map->bottom_busy());
    map->close();
    // Qt deletes a window closed this way later, from the event loop, so the test has to wait for
    // it rather than look at once.
    ASSERT_TRUE(QTest::qWaitFor([&map] { return map.isNull(); }, patience_ms)) << "the window deletes itself";
    ASSERT_TRUE(worker_pool().waitForDone(patience_ms));
    QCoreApplication::processEvents(); // whatever the worker posted finds no window and does nothing
}

} // namespace
} // namespace orvenil
