#pragma once

// The isobaths as one plottable: the lines and their depth labels, placed anew at every redraw.

#include "contours/bottom_surface.h"
#include "contours/isobaths.h"

#include <qcustomplot.h>

#include <memory>
#include <vector>

namespace orvenil {

// A label placed on an isobath in the plot's pixels: its text ("2,5 м"), the middle of the text and its angle
// (degrees, clockwise as the screen's y runs down), turned so that the top of the text faces the shallower
// side of the line, as on nautical charts: neighbouring labels then read the same way.
struct IsobathLabel {
    QString text;
    QPointF centre;
    double angle_degrees = 0.0;
    QPolygonF outline; // the turned box of the text and its halo, where the line is left out
};

// The isobaths of the lake bottom as one plottable: thin dark lines, each labelled with its depth along the
// line where it runs straight enough for the text, its top towards shallower water (told by the surface on
// both sides of the line), the line left out under the text. Labels are placed anew at every redraw, in the
// pixels of the view, so that they stay readable at any zoom: long lines get a label every few hundred
// pixels, lines too short on the screen get none, and no label covers another.
class IsobathLines : public QCPAbstractPlottable {
    Q_OBJECT
public:
    IsobathLines(QCPAxis* key_axis, QCPAxis* value_axis);

    // The lines and the surface they were traced on, which tells the shallower side of each label.
    void set_lines(std::shared_ptr<const std::vector<Isobath>> lines,
                   std::shared_ptr<const DepthGrid> surface = nullptr);
    const std::vector<Isobath>& lines() const;
    // The labels of the last redraw.
    const std::vector<IsobathLabel>& labels() const { return labels_; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    std::vector<QPolygonF> visible_polylines(std::vector<const Isobath*>& of_line) const;
    void place_labels(const QPolygonF& line, double depth_m, const QFontMetricsF& metrics,
                      const QRectF& area);
    bool top_faces_deeper(const QPointF& centre, double angle_degrees, double depth_m, double reach) const;
    double surface_depth_at(const QPointF& pixel) const;
    double cell_pixels() const;

    std::shared_ptr<const std::vector<Isobath>> lines_;
    std::shared_ptr<const DepthGrid> surface_;
    std::vector<IsobathLabel> labels_;
};

} // namespace orvenil
