// The map's points as one QCustomPlot plottable, coloured by value and fast enough for a million of them.

#include "sonar/ui/sonar_scatter.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvenil {
namespace {

// Device pixels per plot pixel for vector devices when the points are drawn as an image.
constexpr double vector_image_pixel_ratio = 3.0;
constexpr int coverage_levels = MarkerMasks::coverage_levels;
constexpr int subpixel_steps = MarkerMasks::subpixel_steps;

// x * a / 255 for the four channels of a premultiplied pixel at once, rounded (as Qt's own blending does).
std::uint32_t byte_mul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

bool in_domain(double value, QCP::SignDomain domain) {
    switch (domain) {
    case QCP::sdNegative:
        return value < 0;
    case QCP::sdPositive:
        return value > 0;
    case QCP::sdBoth:
        break;
    }
    return true;
}

QCPRange range_of(const std::vector<double>& values, QCP::SignDomain domain, bool& found) {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (double value : values) {
        if (in_domain(value, domain)) {
            lower = std::min(lower, value);
            upper = std::max(upper, value);
        }
    }
    found = lower <= upper;
    return found ? QCPRange(lower, upper) : QCPRange();
}

// The linear map from coordinates to the device pixels of an image of the plot area.
struct AxisToImage {
    double lower;
    double pixels_per_unit;
    double offset;

    AxisToImage(const QCPAxis& axis, double area_start, double pixel_ratio) {
        const QCPRange range = axis.range();
        lower = range.lower;
        const double start = axis.coordToPixel(range.lower);
        pixels_per_unit =
            (axis.coordToPixel(range.upper) - start) / (range.upper - range.lower) * pixel_ratio;
        offset = (start - area_start) * pixel_ratio;
    }
    double operator()(double coordinate) const { return (coordinate - lower) * pixels_per_unit + offset; }
};

// The blocks (2 x 2 pixels) and regions (8 x 8 pixels) of an image whose opacity is tracked.
struct OpacityGrid {
    static constexpr unsigned block_shift = 1;
    static constexpr unsigned region_shift = 3;
    int width;
    int height;
    unsigned blocks_across;
    unsigned regions_across;

    OpacityGrid(int image_width, int image_height)
        : width(image_width), height(image_height),
          blocks_across((unsigned(image_width) + (1u << block_shift) - 1) >> block_shift),
          regions_across((unsigned(image_width) + (1u << region_shift) - 1) >> region_shift) {}

    unsigned blocks_down() const { return (unsigned(height) + (1u << block_shift) - 1) >> block_shift; }
    unsigned regions_down() const { return (unsigned(height) + (1u << region_shift) - 1) >> region_shift; }
};

// How many pixels of each block, and how many blocks of each region, are not opaque yet; zero means
// opaque. (Not bytes: a store through a byte may alias anything and would keep the caller's loop from
// holding its values in registers.)
class OpenCounts {
public:
    explicit OpenCounts(const OpacityGrid& grid)
        : grid_(grid), block_open_(std::size_t(grid.blocks_across) * grid.blocks_down()),
          region_open_(std::size_t(grid.regions_across) * grid.regions_down()) {
        for (unsigned by = 0; by < grid.blocks_down(); ++by) {
            for (unsigned bx = 0; bx < grid.blocks_across; ++bx) {
                const int w = std::min(2, grid.width - int(bx << OpacityGrid::block_shift));
                const int h = std::min(2, grid.height - int(by << OpacityGrid::block_shift));
                block_open_[std::size_t(by) * grid.blocks_across + bx] = std::uint16_t(w * h);
                ++region_open_[region_of_block(bx, by)];
            }
        }
    }

    void pixel_became_opaque(unsigned px, unsigned py) {
        const unsigned bx = px >> OpacityGrid::block_shift;
        const unsigned by = py >> OpacityGrid::block_shift;
        if (--block_open_[std::size_t(by) * grid_.blocks_across + bx] == 0) {
            --region_open_[region_of_block(bx, by)];
        }
    }

    // Whether every pixel of the box (clipped to the image) is opaque, as far as blocks tell.
    bool all_opaque(const QRect& box) const {
        const QRect clipped = box.intersected(QRect(0, 0, grid_.width, grid_.height));
        if (clipped.isEmpty()) {
            return true;
        }
        if (all_zero(region_open_, grid_.regions_across, clipped, OpacityGrid::region_shift)) {
            return true;
        }
        return all_zero(block_open_, grid_.blocks_across, clipped, OpacityGrid::block_shift);
    }

private:
    std::size_t region_of_block(unsigned bx, unsigned by) const {
        constexpr unsigned blocks_per_region_shift = OpacityGrid::region_shift - OpacityGrid::block_shift;
        return std::size_t(by >> blocks_per_region_shift) * grid_.regions_across +
               (bx >> blocks_per_region_shift);
    }

    static bool all_zero(const std::vector<std::uint16_t>& counts, unsigned across, const QRect& box,
                         unsigned shift) {
        const unsigned first_x = unsigned(box.left()) >> shift;
        const unsigned last_x = unsigned(box.right()) >> shift;
        for (unsigned y = unsigned(box.top()) >> shift; y <= unsigned(box.bottom()) >> shift; ++y) {
            const std::uint16_t* row = &counts[std::size_t(y) * across];
            for (unsigned x = first_x; x <= last_x; ++x) {
                if (row[x] != 0) {
                    return false;
                }
            }
        }
        return true;
    }

    const OpacityGrid& grid_;
    std::vector<std::uint16_t> block_open_;
    std::vector<std::uint16_t> region_open_;
};

} // namespace

SonarScatter::SonarScatter(QCPAxis* key_axis, QCPAxis* value_axis, std::shared_ptr<const SonarMapData> data)
    : QCPAbstractPlottable(key_axis, value_axis), data_(std::move(data)),
      palette_(colour_map_for(data_->value_kind)), colours_(colour_table(palette_)) {
    setSelectable(QCP::stNone);
    set_colour_range(data_->scale);
    prepare_blend_colours();
}

void SonarScatter::set_darkened(bool darkened) {
    darkened_ = darkened;
    colours_ = colour_table(palette_);
    if (darkened) {
        for (QRgb& colour : colours_) {
            colour = QColor(colour).darker(darkening_percent).rgb();
        }
    }
    prepare_blend_colours();
}

void SonarScatter::prepare_blend_colours() {
    blend_colours_.clear();
    blend_colours_.reserve(colours_.size() * (coverage_levels + 1));
    for (QRgb colour : colours_) {
        for (int level = 0; level <= coverage_levels; ++level) {
            const double alpha = opacity * level / coverage_levels;
            const auto premultiplied = [alpha](int channel) { return int(std::lround(channel * alpha)); };
            blend_colours_.push_back(qRgba(premultiplied(qRed(colour)), premultiplied(qGreen(colour)),
                                           premultiplied(qBlue(colour)), premultiplied(255)));
        }
    }
}

QRgb SonarScatter::point_colour(std::size_t point) const {
    return colours_[colour_of_point_.at(point)];
}

void SonarScatter::set_colour_range(ValueRange range) {
    if (range == colour_range_ && colour_of_point_.size() == data_->size()) {
        return; // a million points are not coloured again for nothing
    }
    colour_range_ = range;
    colour_of_point_.resize(data_->size());
    for (std::size_t i = 0; i < data_->size(); ++i) {
        colour_of_point_[i] = static_cast<std::uint8_t>(colour_index(data_->value[i], range));
    }
}

void SonarScatter::set_colour_scale(QCPColorScale* colour_scale) {
    const auto follow = [this](const QCPRange& range) { set_colour_range({range.lower, range.upper}); };
    follow(colour_scale->dataRange());
    connect(colour_scale, &QCPColorScale::dataRangeChanged, this, follow);
}

void SonarScatter::set_marker_diameter(double pixels) {
    marker_diameter_ = pixels;
}

double SonarScatter::selectTest(const QPointF&, bool, QVariant*) const {
    return -1; // the map's own status line tells about points; nothing here is selectable
}

QCPRange SonarScatter::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    return range_of(data_->longitude, inSignDomain, foundRange);
}

QCPRange SonarScatter::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain, const QCPRange&) const {
    return range_of(data_->latitude, inSignDomain, foundRange);
}

void SonarScatter::draw(QCPPainter* painter) {
    if (data_->empty() || keyAxis() == nullptr || valueAxis() == nullptr) {
        return;
    }
    const bool vector_device = painter->modes().testFlag(QCPPainter::pmVectorized) ||
                               painter->paintEngine()->type() != QPaintEngine::Raster;
    if (!vector_device) {
        draw_image(painter, painter->device()->devicePixelRatioF());
    } else if (data_->size() <= vector_point_limit) {
        draw_circles(painter);
    } else {
        draw_image(painter, vector_image_pixel_ratio);
    }
}

void SonarScatter::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(Qt::NoPen);
    QColor colour(colours_[colours_.size() / 2]);
    colour.setAlphaF(opacity);
    painter->setBrush(colour);
    const double radius = std::min({marker_diameter_, rect.width(), rect.height()}) / 2;
    painter->drawEllipse(rect.center(), radius, radius);
}

void SonarScatter::draw_image(QCPPainter* painter, double pixel_ratio) {
    const QRect area = clipRect();
    const QSize size(int(std::ceil(area.width() * pixel_ratio)), int(std::ceil(area.height() * pixel_ratio)));
    if (size.isEmpty()) {
        return;
    }
    if (canvas_.size() != size) {
        canvas_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    canvas_.fill(Qt::transparent);
    masks_.prepare(marker_diameter_ * pixel_ratio);
    blend_points(canvas_, pixel_ratio);
    painter->drawImage(QRectF(area), canvas_);
}

void SonarScatter::draw_circles(QCPPainter* painter) {
    const QRectF area =
        QRectF(clipRect()).adjusted(-marker_diameter_, -marker_diameter_, marker_diameter_, marker_diameter_);
    const double radius = marker_diameter_ / 2;
    painter->setPen(Qt::NoPen);
    painter->setAntialiasing(true);
    for (std::size_t i = 0; i < data_->size(); ++i) {
        const QPointF centre(keyAxis()->coordToPixel(data_->longitude[i]),
                             valueAxis()->coordToPixel(data_->latitude[i]));
        if (!area.contains(centre)) {
            continue;
        }
        QColor colour(colours_[colour_of_point_[i]]);
        colour.setAlphaF(opacity);
        painter->setBrush(colour);
        painter->drawEllipse(centre, radius, radius);
    }
}

void SonarScatter::blend_points(QImage& canvas, double pixel_ratio) const {
    const QRect area = clipRect();
    const AxisToImage to_x(*keyAxis(), area.left(), pixel_ratio);
    const AxisToImage to_y(*valueAxis(), area.top(), pixel_ratio);
    const int width = canvas.width();
    const int height = canvas.height();
    const qsizetype stride = canvas.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
    auto* const pixels = reinterpret_cast<std::uint32_t*>(canvas.bits());
    const int reach = masks_.reach();
    const std::vector<double>& longitude = data_->longitude;
    const std::vector<double>& latitude = data_->latitude;

    // Where a million points crowd, each pixel lies under many markers, of which only the top few show. So
    // the points are laid from the top one down, each under those already there, and a marker that falls
    // wholly on opaque pixels is passed over. Opacity is tracked per block of 2 x 2 pixels and per region of
    // 8 x 8, so that most such markers are turned away after a look at one or two regions. Laying under gives
    // the same picture as painting in table order (compositing is associative).
    const OpacityGrid grid(width, height);
    OpenCounts open(grid);

    for (std::size_t i = longitude.size(); i-- > 0;) {
        const double x = to_x(longitude[i]);
        const double y = to_y(latitude[i]);
        if (!(x > -reach && x < width + reach && y > -reach && y < height + reach)) {
            continue;
        }
        const int pixel_x = int(std::floor(x));
        const int pixel_y = int(std::floor(y));
        const int sub_x = std::min(subpixel_steps - 1, int((x - pixel_x) * subpixel_steps));
        const int sub_y = std::min(subpixel_steps - 1, int((y - pixel_y) * subpixel_steps));
        const MarkerMasks::Mask& mask = masks_.at(sub_x, sub_y);
        const QRect box(QPoint(pixel_x + mask.left, pixel_y + mask.top),
                        QPoint(pixel_x + mask.right, pixel_y + mask.bottom));
        if (mask.pixels.empty() || open.all_opaque(box)) {
            continue;
        }
        const std::uint32_t* colours = &blend_colours_[colour_of_point_[i] * (coverage_levels + 1)];
        const bool whole = box.left() >= 0 && box.right() < width && box.top() >= 0 && box.bottom() < height;
        for (const MarkerMasks::Pixel& mask_pixel : mask.pixels) {
            const int px = pixel_x + mask_pixel.dx;
            const int py = pixel_y + mask_pixel.dy;
            if (!whole && (px < 0 || px >= width || py < 0 || py >= height)) {
                continue;
            }
            std::uint32_t& target = pixels[py * stride + px];
            const std::uint32_t covered = target >> 24;
            if (covered == 255) {
                continue;
            }
            target += byte_mul(colours[mask_pixel.coverage], 255 - covered);
            if ((target >> 24) == 255) {
                open.pixel_became_opaque(unsigned(px), unsigned(py));
            }
        }
    }
}

} // namespace orvenil
