// The isobaths as one plottable: the lines and their depth labels, placed anew at every redraw.

#include "sonar/ui/isobath_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvenil {
namespace {

// Draws depth contours on the plot and places their labels in screen pixels. set_lines keeps
// shared pointers to the lines and the depth surface; each draw converts the lines in view to
// pixels, lets place_labels fill labels_, strokes the lines with the label boxes cut out, and
// paints the texts last. Labels must be placed before the lines are stroked, because the cut-out
// is made of their outlines. PolylineWalk measures position and straightness along a line, and the
// surface decides which way up a text goes. labels_ holds its result until the next draw or
// set_lines.
const QColor line_colour(25, 25, 25, 210);
constexpr double line_width = 1.0;
const QColor label_colour(15, 15, 15);
const QColor halo_colour(255, 255, 255, 220);
constexpr double halo_width = 3.0;
constexpr double label_points = 8.0;
// A line carries a label every this many pixels along it, and none when it is shorter on the screen than
// this many label widths.
constexpr double label_spacing = 420.0;
// A text 30 pixels wide thus needs a line of at least 90 pixels.
constexpr double shortest_labelled_widths = 3.0;
// A label sits where the line keeps within this share of the text's height from a straight run under it.
constexpr double straightness = 0.3;
// The surface is read this many cells (and at least half the text's height) off the line on either side of a
// label: far enough that the cell read lies wholly on that side.
constexpr double side_cells = 1.5;

// Gives lines() something to return a reference to while no lines are set.
const std::vector<Isobath>& no_lines() {
    static const std::vector<Isobath> none;
    return none;
}

// Positions along a polyline in pixels: the distance from its start to each vertex.
class PolylineWalk {
public:
    // Holds the polygon by reference, so the polygon must outlive the walk. The running sums never
    // fall, which the binary searches below rely on: vertices (0,0), (3,4), (3,10) give 0, 5, 11.
    explicit PolylineWalk(const QPolygonF& line) : line_(line), along_(std::size_t(line.size()), 0.0) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            along_[std::size_t(i)] = along_[std::size_t(i - 1)] + QLineF(line[i - 1], line[i]).length();
        }
    }

    double length() const { return along_.empty() ? 0.0 : along_.back(); }

    // Distances before the start or past the end give the end points. The line must have at least
    // one vertex; visible_polylines passes on none with fewer than two.
    QPointF point_at(double distance) const {
        // Finds the first vertex strictly beyond the distance. With sums 0, 5, 11 and distance 8
        // that is vertex 2, and the share is 3/6, the middle of the second segment.
        const auto after = std::upper_bound(along_.begin(), along_.end(), distance);
        if (after == along_.begin()) {
            return line_.front();
        }
        if (after == along_.end()) {
            return line_.back();
        }
        const std::size_t i = std::size_t(after - along_.begin());
        const double span = along_[i] - along_[i - 1];
        const double share = span > 0.0 ? (distance - along_[i - 1]) / span : 0.0;
        return line_[qsizetype(i - 1)] + (line_[qsizetype(i)] - line_[qsizetype(i - 1)]) * share;
    }

    // The farthest any vertex between the two distances lies from the straight line between their points.
    double deviation(double from, double to) const {
        const QPointF a = point_at(from);
        const QPointF b = point_at(to);
        const QPointF chord = b - a;
        const double chord_length = std::hypot(chord.x(), chord.y());
        if (chord_length <= 0.0) {
            // A run whose ends coincide gives the text no direction; infinity makes place_labels
            // reject it.
            return std::numeric_limits<double>::infinity();
        }
        double farthest = 0.0;
        // Checking the vertices strictly inside the run is enough, as a polyline is farthest from
        // a straight line at a vertex or at an end, and the ends lie on the chord.
        const auto first = std::upper_bound(along_.begin(), along_.end(), from);
        for (auto it = first; it != along_.end() && *it < to; ++it) {
            const QPointF v = line_[qsizetype(it - along_.begin())] - a;
            // The cross product over the chord's length is the vertex's distance from the chord:
            // chord (10,0) and vertex (4,3) give 30/10 = 3 pixels.
            farthest = std::max(farthest, std::abs(chord.x() * v.y() - chord.y() * v.x()) / chord_length);
        }
        return farthest;
    }

private:
    const QPolygonF& line_;
    std::vector<double> along_;
};

QFont label_font(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(label_points);
    return font;
}

} // namespace

IsobathLines::IsobathLines(QCPAxis* key_axis, QCPAxis* value_axis)
    : QCPAbstractPlottable(key_axis, value_axis) {
    setSelectable(QCP::stNone);
}

void IsobathLines::set_lines(std::shared_ptr<const std::vector<Isobath>> lines,
                             std::shared_ptr<const DepthGrid> surface) {
    lines_ = std::move(lines);
    surface_ = std::move(surface);
    // The old labels belong to the old lines. No redraw is asked for here, so the new lines appear
    // at the plot's next replot.
    labels_.clear();
}

const std::vector<Isobath>& IsobathLines::lines() const {
    return lines_ ? *lines_ : no_lines();
}

double IsobathLines::selectTest(const QPointF&, bool, QVariant*) const {
    // A negative distance tells QCustomPlot that the position misses this plottable.
    return -1;
}

QCPRange IsobathLines::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    // Starting inverted, at plus and minus infinity, makes the comparison at the end fail when
    // there are no points, so no range is reported.
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (const Isobath& line : lines()) {
        for (const GeoPoint& point : line.points) {
            lower = std::min(lower, point.lon);
            upper = std::max(upper, point.lon);
        }
    }
    foundRange = lower <= upper;
    return foundRange ? QCPRange(lower, upper) : QCPRange();
}

// Works as getKeyRange does, over latitudes. The key range is ignored: the answer covers the lines
// whole, whatever part of them is in view.
QCPRange IsobathLines::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (const Isobath& line : lines()) {
        for (const GeoPoint& point : line.points) {
            lower = std::min(lower, point.lat);
            upper = std::max(upper, point.lat);
        }
    }
    foundRange = lower <= upper;
    return foundRange ? QCPRange(lower, upper) : QCPRange();
}

// of_line grows in step with the result, so polylines[i] was made from *of_line[i]. The caller
// passes it in empty, and its pointers lead into the vector held by lines_.
std::vector<QPolygonF> IsobathLines::visible_polylines(std::vector<const Isobath*>& of_line) const {
    std::vector<QPolygonF> polylines;
    const QRectF area = clipRect();
    for (const Isobath& line : lines()) {
        if (line.points.size() < 2) {
            continue;
        }
        QPolygonF polyline;
        polyline.reserve(qsizetype(line.points.size()));
        for (const GeoPoint& point : line.points) {
            polyline << QPointF(keyAxis()->coordToPixel(point.lon), valueAxis()->coordToPixel(point.lat));
        }
        // Only bounding boxes are compared, so a line that bends around the area passes too; it
        // gets no label there, since place_labels wants the whole label inside the area.
        if (polyline.boundingRect().intersects(area)) {
            polylines.push_back(std::move(polyline));
            of_line.push_back(&line);
        }
    }
    return polylines;
}

void IsobathLines::draw(QCPPainter* painter) {
    labels_.clear();
    if (lines().empty() || keyAxis() == nullptr || valueAxis() == nullptr) {
        return;
    }
    std::vector<const Isobath*> of_line;
    const std::vector<QPolygonF> polylines = visible_polylines(of_line);

    const QFont font = label_font(mParentPlot->font());
    // Measured for the device being painted, whose resolution may differ from the screen's, so
    // that the boxes fit the text as drawn.
    const QFontMetricsF metrics(font, painter->device());
    const QRectF area = clipRect();
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        // labels_ gathers the labels of all lines, so a label also avoids those of earlier lines,
        // which have first choice of place.
        place_labels(polylines[i], of_line[i]->depth_m, metrics, area);
    }

    painter->save();
    if (!labels_.empty()) {
        QPainterPath under_labels;
        for (const IsobathLabel& label : labels_) {
            under_labels.addPolygon(label.outline);
            under_labels.closeSubpath();
        }
        QPainterPath outside_labels;
        outside_labels.addRect(area);
        // Clips to the area minus the label boxes. Intersecting keeps the clip already set on the
        // painter.
        painter->setClipPath(outside_labels.subtracted(under_labels), Qt::IntersectClip);
    }
    painter->setAntialiasing(true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(line_colour, line_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& polyline : polylines) {
        painter->drawPolyline(polyline);
    }
    // Drops the cut-out before the texts are painted; they stand exactly in the boxes it leaves
    // out and would vanish.
    painter->restore();

    for (const IsobathLabel& label : labels_) {
        const double width = metrics.horizontalAdvance(label.text);
        QPainterPath text;
        // Centres the text on the origin, which is then moved and turned into place. With ascent
        // 10 and descent 2 the baseline is at 4, and the text runs from -6 to 6.
        text.addText(-width / 2, (metrics.ascent() - metrics.descent()) / 2, font, label.text);
        painter->save();
        painter->translate(label.centre);
        painter->rotate(label.angle_degrees);
        // The halo goes first, as its stroke also covers the inner edge of the letters; the fill
        // then restores them.
        painter->strokePath(text, QPen(halo_colour, halo_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->fillPath(text, label_colour);
        painter->restore();
    }
}

void IsobathLines::place_labels(const QPolygonF& line, double depth_m, const QFontMetricsF& metrics,
                                const QRectF& area) {
    const QString text = QString::fromStdString(isobath_label(depth_m));
    const PolylineWalk walk(line);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    if (walk.length() < shortest_labelled_widths * width) {
        return;
    }
    // Cuts the line into equal parts with a label aimed at the middle of each: 1000 pixels give 2
    // labels, at 250 and 750. A line shorter than the spacing still gets one.
    const int count = std::max(1, int(walk.length() / label_spacing));
    const double reach = width / 2 + halo_width;
    // With a text 12 pixels high and cells of 10 pixels this is the larger of 6 and 15, so 15
    // pixels.
    const double side_reach = std::max(height / 2, side_cells * cell_pixels());
    for (int k = 0; k < count; ++k) {
        const double target = walk.length() * (k + 0.5) / count;
        // Tries the target first, then places ever farther to both sides, up to two text widths.
        // If none will do, this target goes without a label.
        for (const double shift : {0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 2.0, -2.0}) {
            const double middle = target + shift * width;
            if (middle - reach < 0.0 || middle + reach > walk.length() ||
                walk.deviation(middle - reach, middle + reach) > straightness * height) {
                continue;
            }
            const QPointF start = walk.point_at(middle - reach);
            const QPointF end = walk.point_at(middle + reach);
            double angle = std::atan2(end.y() - start.y(), end.x() - start.x()) * 180.0 / std::numbers::pi;
            // Brings the angle within -90 to 90, so the text reads left to right: 120 becomes -60,
            // and -120 becomes 60.
            if (angle > 90.0) {
                angle -= 180.0;
            } else if (angle < -90.0) {
                angle += 180.0;
            }
            const QPointF centre = walk.point_at(middle);
            // Facing shallower water outranks reading left to right, so this comes after the step
            // above and may turn the text upside down: 30 becomes -150.
            if (top_faces_deeper(centre, angle, depth_m, side_reach)) {
                angle += angle > 0.0 ? -180.0 : 180.0;
            }
            QTransform turn;
            turn.translate(centre.x(), centre.y());
            turn.rotate(angle);
            const QPolygonF outline = turn.map(QPolygonF(QRectF(-reach, -height / 2, 2 * reach, height)));
            const QRectF bounds = outline.boundingRect();
            // A label must lie wholly inside the area. Overlap is judged by upright bounding
            // boxes, so slanted labels keep a little more room than they strictly need.
            if (!area.contains(bounds) ||
                std::any_of(labels_.begin(), labels_.end(), [&bounds](const IsobathLabel& placed) {
                    return placed.outline.boundingRect().intersects(bounds);
                })) {
                continue;
            }
            labels_.push_back({text, centre, angle, outline});
            break;
        }
    }
}

// The two sides of the line vote: a side deeper than the line's own depth is its deep side, a shallower one
// the other. Where the surface is blank or level on both sides, the text stays as it reads best.
bool IsobathLines::top_faces_deeper(const QPointF& centre, double angle_degrees, double depth_m,
                                    double reach) const {
    const double turn = angle_degrees * std::numbers::pi / 180.0;
    // The text's top: its "up" (0, -1) turned clockwise by the angle.
    const QPointF up(std::sin(turn), -std::cos(turn));
    int deeper_above = 0;
    for (const double side : {1.0, -1.0}) {
        const double depth = surface_depth_at(centre + up * (side * reach));
        if (std::isnan(depth) || depth == depth_m) {
            continue;
        }
        // Deeper above and shallower below each count +1: on a 10 m line with 12 m above and 8 m
        // below the sum is 2 and the text is turned. If both sides are deeper the votes cancel,
        // and it is not.
        deeper_above += (depth > depth_m) == (side > 0.0) ? 1 : -1;
    }
    return deeper_above > 0;
}

// The depth of the surface's cell under a pixel; NaN off the grid and where it is blank.
double IsobathLines::surface_depth_at(const QPointF& pixel) const {
    if (!surface_ || surface_->columns == 0 || surface_->rows == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const DepthGrid& grid = *surface_;
    // Columns count from the west edge and rows from the south: with west 30, east 31 and 100
    // columns, longitude 30.255 gives 25.5, so column 25.
    const double column =
        (keyAxis()->pixelToCoord(pixel.x()) - grid.west) / (grid.east - grid.west) * double(grid.columns);
    const double row =
        (valueAxis()->pixelToCoord(pixel.y()) - grid.south) / (grid.north - grid.south) * double(grid.rows);
    // Written as a negation so that NaN fails it too. It must precede the conversions below, which
    // are undefined for negative or NaN values.
    if (!(column >= 0.0 && column < double(grid.columns) && row >= 0.0 && row < double(grid.rows))) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return grid.depth(std::size_t(column), std::size_t(row));
}

// The larger side of a surface cell on the screen, in pixels.
double IsobathLines::cell_pixels() const {
    if (!surface_ || surface_->columns == 0 || surface_->rows == 0) {
        // Zero leaves the choice of side distance in place_labels to the text's height.
        return 0.0;
    }
    const DepthGrid& grid = *surface_;
    const double across = (grid.east - grid.west) / double(grid.columns);
    const double up = (grid.north - grid.south) / double(grid.rows);
    // Absolute values, because pixel y runs down while latitude runs up.
    return std::max(
        std::abs(keyAxis()->coordToPixel(grid.west + across) - keyAxis()->coordToPixel(grid.west)),
        std::abs(valueAxis()->coordToPixel(grid.south + up) - valueAxis()->coordToPixel(grid.south)));
}

void IsobathLines::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(QPen(line_colour, line_width));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

} // namespace orvenil
