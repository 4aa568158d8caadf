#pragma once

#include "sonar/core/sonar_map_data.h"
#include "sonar/ui/colour_maps.h"

#include <qcustomplot.h>

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvenil {

// The points of the map as one plottable: round markers coloured by their value from a 256-entry colour
// table, at opacity 0.8, drawn in table order so that later points lie on top. A million points must redraw
// within a frame or two, so on screen and in PNG pictures the markers are blended into an image of the plot
// area straight from precomputed coverage masks (antialiased circles at quarter-pixel positions) instead of
// going through QPainter one ellipse at a time, and markers hidden under opaque ones are skipped. A vector
// device (PDF) gets true circles for up to `vector_point_limit` points and a fine image beyond that, which
// keeps such a file small.
class SonarScatter : public QCPAbstractPlottable {
    Q_OBJECT
public:
    static constexpr double opacity = 0.8;
    static constexpr std::size_t vector_point_limit = 50'000;

    SonarScatter(QCPAxis* key_axis, QCPAxis* value_axis, std::shared_ptr<const SonarMapData> data);

    const SonarMapData& data() const { return *data_; }
    ColourMap colour_map() const { return colour_map_; }
    // The colour of a point before opacity is applied.
    QRgb point_colour(std::size_t point) const;
    // The values at the ends of the colour table: the data's own scale at first; a wider one when a surface
    // drawn under the points reaches beyond it, so that both read on one colour bar.
    ValueRange scale() const { return scale_; }
    void set_scale(ValueRange scale);

    // Over a surface painted in the same colours the points are drawn darker, so that the tracks show.
    static constexpr int darkening_percent = 120; // as QColor::darker takes it
    bool darkened() const { return darkened_; }
    void set_darkened(bool darkened);

    // The markers' diameter in the plot's pixels (not device pixels).
    double marker_diameter() const { return marker_diameter_; }
    void set_marker_diameter(double pixels);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // One pixel of a marker: where it lies from the marker's pixel and how much of it the circle covers.
    struct MaskPixel {
        int dx;
        int dy;
        int coverage; // 0..coverage_levels
    };
    // A marker at one of the quarter-pixel positions: its pixels and their bounding box.
    struct Mask {
        std::vector<MaskPixel> pixels;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    static constexpr int coverage_levels = 32;
    static constexpr int subpixel_steps = 4;

    void prepare_blend_colours();
    void draw_image(QCPPainter* painter, double scale);
    void draw_circles(QCPPainter* painter);
    void prepare_masks(double diameter);
    void blend_points(QImage& canvas, double scale) const;

    std::shared_ptr<const SonarMapData> data_;
    ColourMap colour_map_;
    ValueRange scale_;
    std::vector<std::uint8_t> colour_of_point_;
    std::array<QRgb, 256> colours_{};
    bool darkened_ = false;
    // Per colour and coverage level, the premultiplied pixel to blend in.
    std::vector<std::uint32_t> blend_colours_;
    double marker_diameter_ = 6.0;

    double masks_diameter_ = 0.0;
    std::array<Mask, subpixel_steps * subpixel_steps> masks_;
    int mask_reach_ = 0;
    QImage canvas_;
};

} // namespace orvenil
