#pragma once

#include <qcustomplot.h>

namespace orvenil {

// The plot widget of a map window: a figure of 10 by 6 inches at the screen's resolution, which tells when
// it has painted itself.
//
// Its bottom and left axes are longitude and latitude in degrees, drawn at true scale: a metre east is as
// long on the screen as a metre north at the middle latitude of the view, whatever the shape of the plot
// area. The view asked for (set_view, the wheel, dragging) is the least it shows: at every layout, on the
// screen and in a saved picture of any size, one of its spans is widened about its middle until the scales
// agree. A new size of the plot keeps the view asked for, so that a resize neither crops it nor creeps
// outwards.
class SonarMapPlot : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr double width_inches = 10.0;
    static constexpr double height_inches = 6.0;

    explicit SonarMapPlot(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Shows at least these spans of longitude and latitude (degrees), at true scale from the next layout on.
    void set_view(const QCPRange& longitude, const QCPRange& latitude);

signals:
    // A paint event has shown the plot as it stands (no replot was still waiting).
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new size is drawn at the next pass of the event loop, together with any replot already waiting (the
    // one QCustomPlot asks for when it is built): a million points are drawn once, not once per request.
    void resizeEvent(QResizeEvent* event) override;
    void updateLayout() override;

private:
    // Widens the view asked for to the plot area's shape; whether the axes' ranges changed.
    bool fit_view_to_true_scale();

    QCPRange wanted_longitude_;
    QCPRange wanted_latitude_;
    // While the view is fitted, the axes' changes are not the user's.
    bool fitting_ = false;
};

} // namespace orvenil
