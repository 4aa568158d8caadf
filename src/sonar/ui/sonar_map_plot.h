#pragma once

#include <qcustomplot.h>

namespace orvenil {

// The plot widget of a map window: a figure of 10 by 6 inches at the screen's resolution, which tells when
// it has painted itself.
class SonarMapPlot : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr double width_inches = 10.0;
    static constexpr double height_inches = 6.0;

    explicit SonarMapPlot(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    // A paint event has shown the plot as it stands (no replot was still waiting).
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new size is drawn at the next pass of the event loop, together with any replot already waiting (the
    // one QCustomPlot asks for when it is built): a million points are drawn once, not once per request.
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace orvenil
