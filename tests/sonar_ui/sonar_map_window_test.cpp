// The map window: what it draws, the colour maps, its toolbar, the status line and the saved pictures.
#include "sonar/ui/sonar_map_window.h"

#include "contours/bowl_lake.h"
#include "sonar/ui/colour_maps.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_scatter.h"
#include "support/golden_file.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/paths.h"

#include <QAction>
#include <QImage>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace orvenil {
namespace {

using Kind = DialogCall::Kind;

// A table and the map drawn from it.
struct MapInput {
    // The data must have been made from this very table, since the window is given both.
    std::shared_ptr<const SonarTable> table;
    std::shared_ptr<const SonarMapData> data;
};

// Points with the given values, spread so that their markers stand apart and off the grid lines, each in a
// block of its own named a.gpx and b.gpx by turns.
MapInput map_data(SonarMapValue kind, const std::vector<double>& values) {
    // Longitude grows by 0.0107 with each point while latitude alternates between two values.
    // Point 1 lies at 37.5137, 56.00567 and comes from b.gpx; point 2 at 37.5244, 56.0013 and
    // comes from a.gpx. The texts and ranges expected by the tests below rest on these numbers.
    SonarTable table;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double lon = 37.503 + 0.0107 * double(i);
        const double lat = 56.0013 + 0.00437 * double(i % 2);
        const std::optional<double> value = values[i];
        table.files.push_back(
            {i % 2 == 0 ? "a.gpx" : "b.gpx",
             {kind == SonarMapValue::temperature
                  ? PointRecord::read("P", lat, lon, std::nullopt, value, PointKind::trkpt)
                  : PointRecord::read("P", lat, lon, value, std::nullopt, PointKind::trkpt)}});
    }
    // Must come before the return, which moves the table away.
    auto data = std::make_shared<const SonarMapData>(sonar_map_data(table, kind));
    return {std::make_shared<const SonarTable>(std::move(table)), std::move(data)};
}

// The sum of the differences of red, green and blue, 0 for equal colours. The tests allow a few
// units for rounding and drawing.
int distance(QRgb pixel, QRgb colour) {
    return std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
           std::abs(qBlue(pixel) - qBlue(colour));
}

// A marker's colour at opacity 0.8 over the white plot area.
QRgb over_white(QRgb colour) {
    // Mixes 80 % of the colour with 20 % of white, channel by channel. The blue (59, 76, 192)
    // becomes (98, 112, 205): for red, 0.8 * 59 + 51 = 98.2, rounded to 98.
    const auto mix = [](int channel) { return int(std::lround(0.8 * channel + 0.2 * 255)); };
    return qRgb(mix(qRed(colour)), mix(qGreen(colour)), mix(qBlue(colour)));
}

// Holds the window under test and reads its picture. pixel_of() and picture() need open() to have
// been called, and both follow the present size and view.
class MapWindowTest : public orvenil::testing::TempDirTest {
protected:
    SonarMapWindow& open(const MapInput& input) {
        window = std::make_unique<SonarMapWindow>(input.table, input.data);
        // The fixture's unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The preferred size gives each test the same starting size. The replot after showing
        // settles the layout, so that pixels asked for afterwards fit what is drawn.
        window->resize(window->sizeHint());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->plot()->replot();
        return *window;
    }

    // The index is that of the window's map data, which for map_data() is the order of the values
    // given. The result is not rounded, so tests can add offsets before choosing a pixel.
    QPointF pixel_of(std::size_t point) const {
        return {window->plot()->xAxis->coordToPixel(window->data().longitude[point]),
                window->plot()->yAxis->coordToPixel(window->data().latitude[point])};
    }

    QImage picture() const { return window->plot()->toPixmap().toImage(); }

    std::unique_ptr<SonarMapWindow> window;
};

TEST(ColourMaps, EndsAndMiddleOfBothMapsAndTheBarGradientHoldsEveryEntry) {
    const std::array<QRgb, 256>& coolwarm = colour_table(ColourMap::coolwarm);
    EXPECT_EQ(coolwarm[0], qRgb(59, 76, 192)) << "blue for low";
    EXPECT_EQ(coolwarm[128], qRgb(221, 220, 220));
    EXPECT_EQ(coolwarm[255], qRgb(180, 4, 38)) << "red for high";
    const std::array<QRgb, 256>& viridis_reversed = colour_table(ColourMap::viridis_reversed);
    EXPECT_EQ(viridis_reversed[0], qRgb(253, 231, 37)) << "yellow for shallow";
    EXPECT_EQ(viridis_reversed[128], qRgb(33, 144, 141));
    EXPECT_EQ(viridis_reversed[255], qRgb(68, 1, 84)) << "dark violet for deep";
    EXPECT_EQ(colour_map_for(SonarMapValue::temperature), ColourMap::coolwarm);
    EXPECT_EQ(colour_map_for(SonarMapValue::depth), ColourMap::viridis_reversed);

    for (const ColourMap map : {ColourMap::coolwarm, ColourMap::viridis_reversed}) {
        // A copy that is not const, because QCPColorGradient's color() may rebuild its inner
        // buffer.
        QCPColorGradient gradient = colour_gradient(map);
        EXPECT_EQ(gradient.levelCount(), 256);
        for (int i = 0; i < 256; ++i) {
            // With 256 levels over a range from 0 to 255 position i falls exactly on level i, so a
            // gradient that interpolated between fewer stops would show here.
            ASSERT_EQ(gradient.color(i, QCPRange(0, 255)), colour_table(map)[i]) << "level " << i;
        }
    }
}

// Goes over the figure's fixed parts for both kinds of map: texts, range and palette, grid, sizes,
// tick labels, and the places of the elements within the figure.
TEST_F(MapWindowTest, TitleLabelsColourBarAndGridAsTheFigureAsks) {
    for (const SonarMapValue kind : {SonarMapValue::temperature, SonarMapValue::depth}) {
        const bool temperature = kind == SonarMapValue::temperature;
        SCOPED_TRACE(temperature ? "temperature" : "depth");
        // The largest value is in the middle of the list, so the range from 4 to 9 can come only
        // from the smallest and largest values and not from the first and last points.
        SonarMapWindow& map = open(map_data(kind, {4.0, 9.0, 6.5}));
        const QString title =
            temperature ? QStringLiteral("Карта температуры") : QStringLiteral("Карта глубины");
        EXPECT_EQ(map.windowTitle(), title);
        // The title is expected in the first cell of the plot's layout. The cast gives null if
        // another kind of element stands there.
        auto* title_element = qobject_cast<QCPTextElement*>(map.plot()->plotLayout()->element(0, 0));
        ASSERT_NE(title_element, nullptr);
        EXPECT_EQ(title_element->text(), title);
        EXPECT_EQ(map.plot()->xAxis->label(), QStringLiteral("Долгота (°)"));
        EXPECT_EQ(map.plot()->yAxis->label(), QStringLiteral("Широта (°)"));
        EXPECT_EQ(map.colour_scale()->axis()->label(),
                  temperature ? QStringLiteral("Температура (°C)") : QStringLiteral("Глубина (м)"));
        EXPECT_EQ(map.colour_scale()->dataRange(), QCPRange(4.0, 9.0));
        EXPECT_EQ(map.scatter()->palette(), colour_map_for(kind));
        QCPColorGradient bar = map.colour_scale()->gradient();
        EXPECT_EQ(bar.color(0, QCPRange(0, 1)), colour_table(colour_map_for(kind))[0]);
        for (QCPAxis* axis : {map.plot()->xAxis, map.plot()->yAxis}) {
            const QPen grid = axis->grid()->pen();
            EXPECT_EQ(grid.style(), Qt::DashLine);
            EXPECT_EQ(grid.color().alpha(), 128);
            EXPECT_TRUE(axis->grid()->visible());
        }
        // A figure of 10 by 6 inches at the screen's logical resolution: 960 by 576 pixels at 96
        // dpi.
        EXPECT_EQ(map.plot()->sizeHint(),
                  QSize(10 * map.plot()->logicalDpiX(), 6 * map.plot()->logicalDpiY()));
        // A circle of 20 square points has a diameter of 2 * sqrt(20 / pi) = 5.046 points. There
        // are 72 points to the inch, so at 96 dpi that makes about 6.73 pixels.
        EXPECT_NEAR(map.scatter()->marker_diameter(), 5.046 * map.plot()->logicalDpiX() / 72, 0.01)
            << "markers of 20 square points";

        // Every tick label of an axis has as many decimals as the step needs, no more and no fewer.
        for (QCPAxis* axis : {map.plot()->xAxis, map.plot()->yAxis}) {
            const QList<QString> labels = axis->tickVectorLabels().toList();
            ASSERT_GE(labels.size(), 3);
            const auto decimals = [](const QString& label) {
                // Counts the characters after the point: "37.51" has 5 characters with the point
                // at index 2, which gives 5 - 2 - 1 = 2. A label without a point has none.
                return label.contains('.') ? label.size() - label.indexOf('.') - 1 : 0;
            };
            for (const QString& label : labels) {
                EXPECT_EQ(decimals(label), decimals(labels[0])) << label.toStdString();
            }
            // Labels such as 56.010 and 56.020 would fail here, since their last zero tells
            // nothing. Without decimals there is nothing to check, as a whole number may well end
            // in 0.
            if (decimals(labels[0]) > 0) {
                EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& label) {
                    return !label.endsWith('0');
                })) << "the last decimal is needed by some label";
            }
        }

        // Nothing is cut off: every element lies within the figure, the bar beside the plot area.
        const QRect figure = map.plot()->rect();
        EXPECT_TRUE(figure.contains(map.map_rect()->outerRect()));
        EXPECT_TRUE(figure.contains(map.colour_scale()->outerRect()));
        EXPECT_TRUE(figure.contains(title_element->outerRect()));
        EXPECT_GT(map.colour_scale()->outerRect().left(), map.map_rect()->rect().right());
        // The bar starts and ends level with the plot area. The inner rectangles are compared,
        // because the outer ones include the margins for labels, which differ.
        EXPECT_EQ(map.colour_scale()->rect().top(), map.map_rect()->rect().top());
        EXPECT_EQ(map.colour_scale()->rect().bottom(), map.map_rect()->rect().bottom());
    }
}

TEST_F(MapWindowTest, EachPointIsDrawnInItsColourWhereItLies) {
    SonarMapWindow& map = open(map_data(SonarMapValue::temperature, {10.0, 20.0, 15.0}));
    const QImage image = picture();
    const std::array<QRgb, 256>& coolwarm = colour_table(ColourMap::coolwarm);
    // On the scale from 10 to 20 the three values lie at 0, 1 and one half, hence the first, the
    // last and the middle entry of the table.
    const QRgb expected[] = {coolwarm[0], coolwarm[255], coolwarm[128]};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map.scatter()->point_colour(i), expected[i]);
        const QPoint centre = pixel_of(i).toPoint();
        // Two steps are checked apart: the colour chosen for the point, above, and here the pixel
        // really drawn at its place, lightened by the marker's opacity.
        EXPECT_LE(distance(image.pixel(centre), over_white(expected[i])), 6);
        // A marker of 20 square points is about 6.7 pixels across at 96 dpi: 8 pixels off is no longer it.
        EXPECT_GT(distance(image.pixel(centre + QPoint(8, 0)), over_white(expected[i])), 30);
    }
}

TEST_F(MapWindowTest, ASingleValueTakesTheMiddleColourOfAScaleATenthWide) {
    // Equal values would give a scale of no width. It is widened by a tenth of the value on each
    // side instead, 7.0 - 0.7 and 7.0 + 0.7, which puts the value in the middle.
    SonarMapWindow& map = open(map_data(SonarMapValue::depth, {7.0, 7.0}));
    EXPECT_EQ(map.colour_scale()->dataRange(), QCPRange(6.3, 7.7));
    const QImage image = picture();
    const QRgb middle = colour_table(ColourMap::viridis_reversed)[128];
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(map.scatter()->point_colour(i), middle);
        EXPECT_LE(distance(image.pixel(pixel_of(i).toPoint()), over_white(middle)), 6);
    }
}

// The points take their colours from the colour bar's range whenever it changes (a surface reaching deeper
// widens it), so that the bar always reads them right.
TEST_F(MapWindowTest, ThePointsFollowTheColourBarsRange) {
    SonarMapWindow& map = open(map_data(SonarMapValue::depth, {2.0, 4.0, 6.0}));
    const std::array<QRgb, 256>& viridis_reversed = colour_table(ColourMap::viridis_reversed);
    // The starting state: 6.0 is the largest value and has the last colour. Without this, the
    // change to the middle colour below would not show that the range was followed.
    ASSERT_EQ(map.scatter()->point_colour(2), viridis_reversed[255]);

    map.colour_scale()->setDataRange(QCPRange(2.0, 10.0));
    EXPECT_EQ(map.scatter()->colour_range(), (ValueRange{2.0, 10.0}));
    EXPECT_EQ(map.scatter()->point_colour(0), viridis_reversed[0]);
    // On the new scale from 2 to 10 the value 4 lies a quarter of the way up, entry 64, and 6 half
    // way, entry 128. The colours are read before the replot, so they must change with the range
    // and not with the next drawing.
    EXPECT_EQ(map.scatter()->point_colour(1), viridis_reversed[64]);
    EXPECT_EQ(map.scatter()->point_colour(2), viridis_reversed[128]);
    map.plot()->replot();
    EXPECT_LE(distance(picture().pixel(pixel_of(2).toPoint()), over_white(viridis_reversed[128])), 6);
}

TEST_F(MapWindowTest, TheStatusLineNamesThePointNearestToTheMouse) {
    SonarMapWindow& map = open(map_data(SonarMapValue::temperature, {12.5, 14.0, 15.25}));
    // Sends a mouse move without buttons straight to the plot and returns the status line's text.
    // Nothing depends on where the real pointer is.
    const auto move_to = [&](QPointF position) {
        QMouseEvent event(QEvent::MouseMove, position, map.plot()->mapToGlobal(position), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(map.plot(), &event);
        return map.statusBar()->currentMessage();
    };
    // The mouse is a little off each point, as the nearest one is to be named. The coordinates
    // keep six decimals, while the value has at least one and no more than it needs: 14.0, but
    // 15.25.
    EXPECT_EQ(move_to(pixel_of(1) + QPointF(3, -2)),
              QStringLiteral("Долгота: 37.513700°, широта: 56.005670°, температура: 14.0 °C (b.gpx)"));
    EXPECT_EQ(move_to(pixel_of(2) + QPointF(-10, 10)),
              QStringLiteral("Долгота: 37.524400°, широта: 56.001300°, температура: 15.25 °C (a.gpx)"));
    // Near the figure's corner the text of the move before must be cleared, not left standing.
    EXPECT_EQ(move_to(QPointF(2, 2)), QString()) << "outside the plot area";
}

TEST_F(MapWindowTest, WheelZoomsDraggingPansAndFullViewReturns) {
    SonarMapWindow& map = open(map_data(SonarMapValue::depth, {1.0, 2.0, 3.0, 4.0}));
    QCPAxis* x = map.plot()->xAxis;
    QCPAxis* y = map.plot()->yAxis;
    // Copies of the ranges, since the axes change below and the full view must come back to
    // exactly these.
    const QCPRange full_x = x->range();
    const QCPRange full_y = y->range();
    // Four points reach from 37.503 to 37.503 + 3 * 0.0107 = 37.5351. That is 0.0321 degrees, of
    // which 5 % is 0.001605.
    EXPECT_NEAR(full_x.lower, 37.503 - 0.001605, 1e-12) << "the points' extent and 5 % on each side";
    EXPECT_NEAR(full_x.upper, 37.5351 + 0.001605, 1e-12);

    // An angle of 120 is one step of an ordinary wheel, turned forwards, which zooms in on both
    // axes.
    const QPointF middle = map.map_rect()->rect().center();
    QWheelEvent wheel(middle, map.plot()->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map.plot(), &wheel);
    EXPECT_LT(x->range().size(), full_x.size());
    EXPECT_LT(y->range().size(), full_y.size());

    const QCPRange zoomed_x = x->range();
    QTest::mousePress(map.plot(), Qt::LeftButton, {}, middle.toPoint());
    // Built by hand so that the move carries the left button as held down. It goes 40 pixels to
    // the right between the press and the release.
    QMouseEvent move(QEvent::MouseMove, middle + QPointF(40, 0),
                     map.plot()->mapToGlobal(middle + QPointF(40, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(map.plot(), &move);
    QTest::mouseRelease(map.plot(), Qt::LeftButton, {}, middle.toPoint() + QPoint(40, 0));
    EXPECT_LT(x->range().lower, zoomed_x.lower) << "dragging right shows what lies to the west";
    // Dragging may only shift the range: its width has to stay as the zoom left it.
    EXPECT_NEAR(x->range().size(), zoomed_x.size(), 1e-12);

    map.full_view_action()->trigger();
    EXPECT_EQ(x->range(), full_x);
    EXPECT_EQ(y->range(), full_y);
}

TEST_F(MapWindowTest, SavesThePictureAsPngOrPdfThroughTheDialog) {
    SonarMapWindow& map = open(map_data(SonarMapValue::temperature, {1.0, 2.0}));
    ScriptedDialogs dialogs;
    const std::filesystem::path png = dir_ / "карта.png";
    // The extension is in capitals on purpose: the format must be recognised in either case.
    const std::filesystem::path pdf = dir_ / "карта.PDF";
    // The four answers are used in this order, one for each trigger below: a PNG, a PDF, a
    // cancelled dialog and a folder that does not exist.
    dialogs.answer_save(qstring_from_path(png));
    dialogs.answer_save(qstring_from_path(pdf));
    dialogs.answer_save(QString());
    dialogs.answer_save(qstring_from_path(dir_ / "missing" / "map.png"));
    for (int i = 0; i < 4; ++i) {
        map.save_action()->trigger();
    }

    ASSERT_EQ(dialogs.calls_of(Kind::save_file).size(), 4u);
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].filters,
              (QList<FileFilter>{{QStringLiteral("PNG"), QStringLiteral("*.png")},
                                 {QStringLiteral("PDF"), QStringLiteral("*.pdf")}}));
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].default_extension, QStringLiteral(".png"));

    QImage saved;
    ASSERT_TRUE(saved.load(qstring_from_path(png), "PNG"));
    // The saved picture has the plot's own size in pixels, so a point found on the screen can be
    // looked up in the file.
    EXPECT_EQ(saved.size(), map.plot()->size());
    EXPECT_LE(distance(saved.pixel(pixel_of(0).toPoint()), over_white(colour_table(ColourMap::coolwarm)[0])),
              6);
    // Every PDF file begins with these characters, which shows that the format was written and not
    // merely the name given.
    EXPECT_EQ(orvenil::testing::read_binary(pdf).substr(0, 5), "%PDF-");

    ASSERT_EQ(dialogs.messages().size(), 1u) << "the cancelled dialog saves nothing and says nothing";
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::error);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Ошибка записи"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left behind";
}

// The bounding box of the coloured pixels (the markers; the grid and the frame are grey) inside a rectangle.
std::optional<QRect> coloured_box(const QImage& image, const QRect& inside) {
    // Grey has equal channels, so the spread between the largest and the smallest tells colour
    // from grey. Even the dark violet (68, 1, 84), lightened to (105, 52, 118), has a spread of 66
    // and passes the limit of 40. Without any coloured pixel the result is empty.
    std::optional<QRect> box;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                               std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (spread > 40) {
                box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Measures the lake in saved pictures: the width and height of its coloured box, each divided by
// the true extent in metres, must give the same scale after every change of size or view.
TEST_F(MapWindowTest, AMetreEastIsAsLongAsAMetreNorthInEveryViewAndSavedPicture) {
    // A round lake at 60° N, where a degree of longitude is half as long as one of latitude.
    testing::BowlLake lake;
    lake.frame.centre_lat = 60.0;
    lake.radius_m = 300.0;
    // Dense tracks fill the lake's outline with markers, so that its box in the picture comes
    // close to the full extent of the survey.
    lake.track_spacing_m = 5.0;
    SonarTable table;
    table.files.push_back({"lake.gpx", lake.points()});
    // Computed before the table is moved into the window's input. This pointer is kept because the
    // extents below are read from the data.
    auto data = std::make_shared<const SonarMapData>(sonar_map_data(table, SonarMapValue::depth));
    SonarMapWindow& map = open({std::make_shared<const SonarTable>(std::move(table)), data});
    const auto [west, east] = std::minmax_element(data->longitude.begin(), data->longitude.end());
    const auto [south, north] = std::minmax_element(data->latitude.begin(), data->latitude.end());
    // Taken from the points and not from the radius: the outermost tracks lie inside the shore, so
    // the survey is a little shorter from north to south than the lake.
    const double width_m = lake.frame.x_of(*east) - lake.frame.x_of(*west);
    const double height_m = lake.frame.y_of(*north) - lake.frame.y_of(*south);

    // One wheel step backwards at the given place. Away from the middle, zooming out also shifts
    // the view, which a zoom at the centre would not test.
    const auto zoom_out_at = [&](QPointF position) {
        QWheelEvent wheel(position, map.plot()->mapToGlobal(position), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map.plot(), &wheel);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases build on one another in one window: the zoom happens in the wide low window left
    // by the case before, and the full view is then restored at that size. Their order is part of
    // the test.
    const Case cases[] = {
        {"the first picture", [] {}},
        {"a tall narrow window", [&] { map.resize(500, 900); }},
        {"a wide low window", [&] { map.resize(1400, 520); }},
        {"zoomed out off the middle",
         [&] { zoom_out_at(map.map_rect()->rect().topLeft() + QPointF(60, 40)); }},
        {"the full view again", [&] { map.full_view_action()->trigger(); }},
    };
    int picture = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.change();
        // Lets the resize reach the plot and its layout before the picture is written and the plot
        // area is read.
        QCoreApplication::processEvents();
        const std::filesystem::path path = dir_ / ("map" + std::to_string(++picture) + ".png");
        ASSERT_EQ(map.write_picture(qstring_from_path(path)), QString());
        QImage saved;
        ASSERT_TRUE(saved.load(qstring_from_path(path), "PNG"));
        // Drawn in by two pixels, so that the frame of the plot area stays out of the search.
        const QRect area = map.map_rect()->rect().adjusted(2, 2, -2, -2);
        const std::optional<QRect> lake_box = coloured_box(saved, area);
        ASSERT_TRUE(lake_box.has_value());
        // A box touching the edge of the searched area could be a lake cut off there, whose
        // measured size would be too small.
        EXPECT_TRUE(area.adjusted(1, 1, -1, -1).contains(*lake_box)) << "the whole lake stays in view";
        // Pixels per metre either way, the markers' own width taken off both.
        const double marker = map.scatter()->marker_diameter();
        // The box reaches half a marker beyond the outermost points on each side, so one diameter
        // is taken off. At half a pixel per metre, 600 m give 300 pixels and with markers of 6.7
        // pixels a box of about 307.
        const double east_scale = (lake_box->width() - marker) / width_m;
        const double north_scale = (lake_box->height() - marker) / height_m;
        // The scale itself changes from case to case, so only the ratio of the two directions is
        // checked. The 2 % allow for boxes measured in whole pixels.
        EXPECT_NEAR(east_scale / north_scale, 1.0, 0.02) << lake_box->width() << " x " << lake_box->height();
    }
}

} // namespace
} // namespace orvenil
