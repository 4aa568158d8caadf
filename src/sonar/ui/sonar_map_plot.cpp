// The map's figure: its look (axes, grid, title, colour bar), its view at true scale, and its pictures.

#include "sonar/ui/sonar_map_plot.h"

#include "sonar/ui/colour_maps.h"
#include "sonar/ui/even_decimals_ticker.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvenil {
namespace {

// Near the poles a degree of longitude shrinks to nothing; the view stays finite there.
constexpr double smallest_cosine = 0.01;
// Layout passes after the first: new ranges may bring tick labels of another width, and so another plot area.
constexpr int settling_passes = 2;

// The sizes of the texts in points (1/72 inch).
constexpr double title_points = 12.0;
constexpr double label_points = 10.0;
constexpr double points_per_inch = 72.0;

const QColor grid_colour(0xb0, 0xb0, 0xb0, 128); // opacity 0.5
constexpr int tick_length = 5;
constexpr int colour_bar_width = 20;

double cosine_of_latitude(double degrees) {
    return std::max(smallest_cosine, std::cos(degrees * std::numbers::pi / 180.0));
}

QCPRange centred(double centre, double size) {
    return {centre - size / 2, centre + size / 2};
}

bool usable(const QCPRange& range) {
    return std::isfinite(range.lower) && std::isfinite(range.upper) && range.upper > range.lower;
}

QFont sized_font(const QFont& base, double points) {
    QFont font = base;
    font.setPointSizeF(points);
    return font;
}

QString colour_bar_label(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("Температура (°C)")
                                              : QStringLiteral("Глубина (м)");
}

void style_axis(QCPAxis& axis, const QString& label, const QFont& font) {
    axis.setTicker(QSharedPointer<QCPAxisTicker>(new EvenDecimalsTicker));
    axis.setLabel(label);
    axis.setLabelFont(font);
    axis.setTickLabelFont(font);
    axis.setTickLengthIn(0);
    axis.setTickLengthOut(tick_length);
    axis.setSubTicks(false);
    axis.grid()->setPen(QPen(grid_colour, 1, Qt::DashLine));
    // The line through zero is a grid line like the others.
    axis.grid()->setZeroLinePen(Qt::NoPen);
}

// The top and right edges of the plot area: plain lines, as a frame.
void show_frame_edge(QCPAxis& axis) {
    axis.setVisible(true);
    axis.setTicks(false);
    axis.setTickLabels(false);
    axis.grid()->setVisible(false);
}

} // namespace

SonarMapPlot::SonarMapPlot(const QString& title, SonarMapValue kind, ValueRange colour_range, QWidget* parent)
    : QCustomPlot(parent), title_(title) {
    setMouseTracking(true);
    build_axes();
    build_title(title);
    build_colour_bar(kind, colour_range);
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

void SonarMapPlot::build_axes() {
    const QFont label_font = sized_font(font(), label_points);
    QCPAxisRect* rect = axisRect();
    style_axis(*rect->axis(QCPAxis::atBottom), QStringLiteral("Долгота (°)"), label_font);
    style_axis(*rect->axis(QCPAxis::atLeft), QStringLiteral("Широта (°)"), label_font);
    show_frame_edge(*rect->axis(QCPAxis::atTop));
    show_frame_edge(*rect->axis(QCPAxis::atRight));
    // The grid lies over the points, so that positions can be read where the points are dense.
    moveLayer(layer(QStringLiteral("grid")), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

void SonarMapPlot::build_title(const QString& title) {
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, new QCPTextElement(this, title, sized_font(font(), title_points)));
}

void SonarMapPlot::build_colour_bar(SonarMapValue kind, ValueRange colour_range) {
    const QFont label_font = sized_font(font(), label_points);
    colour_scale_ = new QCPColorScale(this);
    plotLayout()->addElement(1, 1, colour_scale_);
    colour_scale_->setType(QCPAxis::atRight);
    colour_scale_->setGradient(colour_gradient(colour_map_for(kind)));
    colour_scale_->setDataRange(QCPRange(colour_range.lower, colour_range.upper));
    colour_scale_->setBarWidth(colour_bar_width);
    colour_scale_->setRangeDrag(false);
    colour_scale_->setRangeZoom(false);
    colour_scale_->axis()->setLabel(colour_bar_label(kind));
    colour_scale_->axis()->setLabelFont(label_font);
    colour_scale_->axis()->setTickLabelFont(label_font);
    colour_scale_->axis()->setSubTicks(false);
    colour_scale_->axis()->setTicker(QSharedPointer<QCPAxisTicker>(new EvenDecimalsTicker));
    // The bar runs exactly alongside the plot area.
    auto* margins = new QCPMarginGroup(this);
    axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
    colour_scale_->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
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

QString SonarMapPlot::write_picture(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? write_pdf(path) : write_png(path);
}

QString SonarMapPlot::write_png(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QPixmap picture = toPixmap(width(), height(), 1.0);
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QStringLiteral("Не удалось создать изображение");
    }
    return file.commit() ? QString() : file.errorString();
}

QString SonarMapPlot::write_pdf(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QSize figure = size();
    const int dpi = logicalDpiX();
    {
        // At the screen's resolution one plot pixel is one device pixel, so texts keep their sizes; the page
        // is the figure's size in inches.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Orvenil"));
        writer.setTitle(title_);
        writer.setResolution(dpi);
        QPageLayout layout(
            QPageSize(QSizeF(figure.width() * points_per_inch / dpi, figure.height() * points_per_inch / dpi),
                      QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF());
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        QCPPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return QStringLiteral("Не удалось создать PDF-файл");
        }
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        toPainter(&painter, figure.width(), figure.height());
        painter.end();
    }
    return file.commit() ? QString() : file.errorString();
}

} // namespace orvenil
