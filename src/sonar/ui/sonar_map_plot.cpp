#include "sonar/ui/sonar_map_plot.h"

namespace orvenil {

SonarMapPlot::SonarMapPlot(QWidget* parent) : QCustomPlot(parent) {
    setMouseTracking(true);
}

QSize SonarMapPlot::sizeHint() const {
    return {qRound(width_inches * logicalDpiX()), qRound(height_inches * logicalDpiY())};
}

void SonarMapPlot::paintEvent(QPaintEvent* event) {
    QCustomPlot::paintEvent(event);
    if (!mReplotQueued) {
        emit painted();
    }
}

void SonarMapPlot::resizeEvent(QResizeEvent*) {
    setViewport(rect());
    replot(rpQueuedReplot);
}

} // namespace orvenil
