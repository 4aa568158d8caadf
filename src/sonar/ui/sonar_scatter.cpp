#include "sonar/ui/sonar_scatter.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvenil {
namespace {

// Device pixels per plot pixel for vector devices when the points are drawn as an image.
constexpr double vector_image_scale = 3.0;
// Samples per pixel side when the coverage of a marker's pixel is measured.
constexpr int coverage_samples = 8;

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

    AxisToImage(const QCPAxis& axis, double area_start, double scale) {
        const QCPRange range = axis.range();
        lower = range.lower;
        const double start = axis.coordToPixel(range.lower);
        pixels_per_unit = (axis.coordToPixel(range.upper) - start) / (range.upper - range.lower) * scale;
        offset = (start - area_start) * scale;
    }
    double operator()(double coordinate) const { return (coordinate - lower) * pixels_per_unit + offset; }
};

} // namespace

SonarScatter::SonarScatter(QCPAxis* key_axis, QCPAxis* value_axis, std::shared_ptr<const SonarMapData> data)
    : QCPAbstractPlottable(key_axis, value_axis), data_(std::move(data)),
      colour_map_(colour_map_for(data_->value_kind)), colours_(colour_table(colour_map_)) {
    setSelectable(QCP::stNone);
    colour_of_point_.reserve(data_->size());
    for (double value : data_->value) {
        colour_of_point_.push_back(static_cast<std::uint8_t>(colour_index(value, data_->scale)));
    }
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
        draw_image(painter, vector_image_scale);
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

void SonarScatter::draw_image(QCPPainter* painter, double scale) {
    const QRect area = clipRect();
    const QSize size(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    if (size.isEmpty()) {
        return;
    }
    if (canvas_.size() != size) {
        canvas_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    canvas_.fill(Qt::transparent);
    prepare_masks(marker_diameter_ * scale);
    blend_points(canvas_, scale);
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

void SonarScatter::prepare_masks(double diameter) {
    if (diameter == masks_diameter_) {
        return;
    }
    masks_diameter_ = diameter;
    const double radius = diameter / 2;
    mask_reach_ = int(std::ceil(radius)) + 1;
    for (int sub_y = 0; sub_y < subpixel_steps; ++sub_y) {
        for (int sub_x = 0; sub_x < subpixel_steps; ++sub_x) {
            // The marker's centre within its pixel, at the middle of the quarter-pixel step.
            const double centre_x = (sub_x + 0.5) / subpixel_steps;
            const double centre_y = (sub_y + 0.5) / subpixel_steps;
            Mask& mask = masks_[sub_y * subpixel_steps + sub_x];
            mask = Mask{};
            for (int dy = -mask_reach_; dy <= mask_reach_; ++dy) {
                for (int dx = -mask_reach_; dx <= mask_reach_; ++dx) {
                    int inside = 0;
                    for (int sy = 0; sy < coverage_samples; ++sy) {
                        for (int sx = 0; sx < coverage_samples; ++sx) {
                            const double x = dx + (sx + 0.5) / coverage_samples - centre_x;
                            const double y = dy + (sy + 0.5) / coverage_samples - centre_y;
                            inside += x * x + y * y <= radius * radius ? 1 : 0;
                        }
                    }
                    const int level = int(std::lround(double(inside) * coverage_levels /
                                                      (coverage_samples * coverage_samples)));
                    if (level > 0) {
                        mask.pixels.push_back({dx, dy, level});
                        mask.left = std::min(mask.left, dx);
                        mask.right = std::max(mask.right, dx);
                        mask.top = std::min(mask.top, dy);
                        mask.bottom = std::max(mask.bottom, dy);
                    }
                }
            }
        }
    }
}

void SonarScatter::blend_points(QImage& canvas, double scale) const {
    const QRect area = clipRect();
    const AxisToImage to_x(*keyAxis(), area.left(), scale);
    const AxisToImage to_y(*valueAxis(), area.top(), scale);
    const int width = canvas.width();
    const int height = canvas.height();
    const qsizetype stride = canvas.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
    auto* const pixels = reinterpret_cast<std::uint32_t*>(canvas.bits());
    const int reach = mask_reach_;
    const std::vector<double>& longitude = data_->longitude;
    const std::vector<double>& latitude = data_->latitude;

    // Where a million points crowd, each pixel lies under a hundred markers, of which only the top few show.
    // So the points are laid from the top one down, each under those already there, and a block of pixels
    // that has become opaque turns away every later (lower) marker that falls wholly on opaque blocks.
    // Laying under gives the same picture as painting in table order (compositing is associative).
    const int blocks_across = (width + opaque_block - 1) / opaque_block;
    const int blocks_down = (height + opaque_block - 1) / opaque_block;
    // Per block, how many of its pixels are still not opaque; zero marks an opaque block. (Not bytes: a store
    // through a byte may alias anything, which would keep the loop below from holding its values in
    // registers.)
    std::vector<std::uint16_t> open_pixels(std::size_t(blocks_across) * blocks_down);
    for (int by = 0; by < blocks_down; ++by) {
        for (int bx = 0; bx < blocks_across; ++bx) {
            open_pixels[std::size_t(by) * blocks_across + bx] =
                std::uint16_t(std::min(opaque_block, width - bx * opaque_block) *
                              std::min(opaque_block, height - by * opaque_block));
        }
    }
    const auto block_of = [&](int px, int py) {
        return std::size_t(py / opaque_block) * blocks_across + px / opaque_block;
    };
    const auto all_opaque = [&](int left, int top, int right, int bottom) {
        const int first_x = std::max(0, left) / opaque_block;
        const int last_x = std::min(width - 1, right) / opaque_block;
        for (int by = std::max(0, top) / opaque_block; by <= std::min(height - 1, bottom) / opaque_block;
             ++by) {
            const std::uint16_t* row = &open_pixels[std::size_t(by) * blocks_across];
            for (int bx = first_x; bx <= last_x; ++bx) {
                if (row[bx] != 0) {
                    return false;
                }
            }
        }
        return true;
    };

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
        const Mask& mask = masks_[sub_y * subpixel_steps + sub_x];
        if (mask.pixels.empty() || all_opaque(pixel_x + mask.left, pixel_y + mask.top, pixel_x + mask.right,
                                              pixel_y + mask.bottom)) {
            continue;
        }
        const std::uint32_t* colours = &blend_colours_[colour_of_point_[i] * (coverage_levels + 1)];
        const bool whole = pixel_x + mask.left >= 0 && pixel_x + mask.right < width &&
                           pixel_y + mask.top >= 0 && pixel_y + mask.bottom < height;
        for (const MaskPixel& mask_pixel : mask.pixels) {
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
                --open_pixels[block_of(px, py)];
            }
        }
    }
}

} // namespace orvenil
