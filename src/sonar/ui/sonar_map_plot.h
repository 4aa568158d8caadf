// The map's figure: its look (axes, grid, title, colour bar), its view at true scale, and its pictures.

#pragma once

#include "sonar/core/sonar_map_data.h"

#include <qcustomplot.h>

#include <QString>

namespace orvenil {

// The plot widget of a map window: a figure of 10 by 6 inches at the screen's resolution, which tells when
// it has painted itself. The title stands above the plot area and the colour bar, with its label, runs
// alongside it on the right; the axes are labelled, their ticks point outwards with labels of even decimals,
// the top and right edges close the frame and a dashed grid lies over whatever is drawn. The wheel zooms and
// dragging pans; the colour bar stays as it is.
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

    // A figure titled `title` whose colour bar shows `kind` in its colours over `colour_range`.
    SonarMapPlot(const QString& title, SonarMapValue kind, ValueRange colour_range,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The colour bar. Whatever is coloured by value follows its range (QCPColorMap::setColorScale,
    // SonarScatter::set_colour_scale), so that the bar and the colours drawn always agree.
    QCPColorScale* colour_scale() const { return colour_scale_; }

    // Shows at least these spans of longitude and latitude (degrees), at true scale from the next layout on.
    void set_view(const QCPRange& longitude, const QCPRange& latitude);

    // Writes the picture as the plot shows it, whole or not at all: PDF when the name ends in ".pdf" (any
    // letter case), PNG otherwise. Gives the reason of a failure, or an empty text.
    QString write_picture(const QString& path);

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
    void build_axes();
    void build_title(const QString& title);
    void build_colour_bar(SonarMapValue kind, ValueRange colour_range);
    // Widens the view asked for to the plot area's shape; whether the axes' ranges changed.
    bool fit_view_to_true_scale();
    QString write_png(const QString& path);
    QString write_pdf(const QString& path);

    QString title_;
    QCPColorScale* colour_scale_ = nullptr;
    QCPRange wanted_longitude_;
    QCPRange wanted_latitude_;
    // While the view is fitted, the axes' changes are not the user's.
    bool fitting_ = false;
};

} // namespace orvenil
