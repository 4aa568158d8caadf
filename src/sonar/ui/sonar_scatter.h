// The map's points as one QCustomPlot plottable, coloured by value and fast enough for a million of them.

#pragma once

#include "sonar/core/sonar_map_data.h"
#include "sonar/ui/colour_maps.h"
#include "sonar/ui/marker_masks.h"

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
    // The colours the values are drawn in.
    ColourMap palette() const { return palette_; }
    // The colour of a point before opacity is applied.
    QRgb point_colour(std::size_t point) const;
    // The values at the ends of the palette: the data's own scale at first; a wider one when a surface drawn
    // under the points reaches beyond it, so that both read on one colour bar.
    ValueRange colour_range() const { return colour_range_; }
    void set_colour_range(ValueRange range);
    // From now on the colour range is the colour bar's, whenever that changes (as QCPColorMap::setColorScale
    // binds a colour map to it).
    void set_colour_scale(QCPColorScale* colour_scale);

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
    void prepare_blend_colours();
    // Draws the points into an image of the plot area with `pixel_ratio` device pixels per plot pixel.
    void draw_image(QCPPainter* painter, double pixel_ratio);
    void draw_circles(QCPPainter* painter);
    void blend_points(QImage& canvas, double pixel_ratio) const;

    std::shared_ptr<const SonarMapData> data_;
    ColourMap palette_;
    ValueRange colour_range_;
    std::vector<std::uint8_t> colour_of_point_;
    std::array<QRgb, 256> colours_{};
    bool darkened_ = false;
    // Per colour and coverage level, the premultiplied pixel to blend in.
    std::vector<std::uint32_t> blend_colours_;
    double marker_diameter_ = 6.0;

    MarkerMasks masks_;
    QImage canvas_;
};

} // namespace orvenil
