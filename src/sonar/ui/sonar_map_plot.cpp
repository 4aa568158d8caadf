#include "sonar/ui/sonar_map_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvenil {
namespace {

// Near the poles a degree of longitude shrinks to nothing; the view stays finite there.
constexpr double smallest_cosine = 0.01;
// Layout passes after the first: new ranges may bring tick labels of another width, and so another plot area.
constexpr int settling_passes = 2;

double cosine_of_latitude(double degrees) {
    return std::max(smallest_cosine, std::cos(degrees * std::numbers::pi / 180.0));
}

QCPRange centred(double centre, double size) {
    return {centre - size / 2, centre + size / 2};
}

bool usable(const QCPRange& range) {
    return std::isfinite(range.lower) && std::isfinite(range.upper) && range.upper > range.lower;
}

} // namespace

SonarMapPlot::SonarMapPlot(QWidget* parent) : QCustomPlot(parent) {
    setMouseTracking(true);
    wanted_longitude_ = xAxis->range();
    wanted_latitude_ = yAxis->range();
    // The wheel and dragging change the view asked for; fitting it to the plot's shape does not.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& range) {
        if (!fitting_) {
            wanted_longitude_ = range;
        }
    });
    connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& range) {
        if (!fitting_) {
            wanted_latitude_ = range;
        }
    });
}

QSize SonarMapPlot::sizeHint() const {
    return {qRound(width_inches * logicalDpiX()), qRound(height_inches * logicalDpiY())};
}

void SonarMapPlot::set_view(const QCPRange& longitude, const QCPRange& latitude) {
    xAxis->setRange(longitude);
    yAxis->setRange(latitude);
    // Set even where an axis already showed this range, and so did not tell.
    wanted_longitude_ = longitude;
    wanted_latitude_ = latitude;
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

void SonarMapPlot::updateLayout() {
    QCustomPlot::updateLayout();
    for (int pass = 0; pass < settling_passes && fit_view_to_true_scale(); ++pass) {
        QCustomPlot::updateLayout();
    }
}

bool SonarMapPlot::fit_view_to_true_scale() {
    const QCPAxisRect* area = axisRect();
    if (area == nullptr || area->width() <= 0 || area->height() <= 0 || !usable(wanted_longitude_) ||
        !usable(wanted_latitude_)) {
        return false;
    }
    // Both spans in degrees of latitude per pixel (a metre is the same share of either then); the larger
    // one sets the scale, and the other span is widened to it.
    const double cosine = cosine_of_latitude(wanted_latitude_.center());
    const double across = wanted_longitude_.size() * cosine / area->width();
    const double up = wanted_latitude_.size() / area->height();
    QCPRange longitude = wanted_longitude_;
    QCPRange latitude = wanted_latitude_;
    if (across > up) {
        latitude = centred(latitude.center(), across * area->height());
    } else {
        longitude = centred(longitude.center(), up * area->width() / cosine);
    }
    if (longitude == xAxis->range() && latitude == yAxis->range()) {
        return false;
    }
    fitting_ = true;
    xAxis->setRange(longitude);
    yAxis->setRange(latitude);
    fitting_ = false;
    return true;
}

} // namespace orvenil
