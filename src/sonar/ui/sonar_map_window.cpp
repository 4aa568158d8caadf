#include "sonar/ui/sonar_map_window.h"

#include "gpx/number_text.h"
#include "sonar/ui/colour_maps.h"
#include "sonar/ui/sonar_map_plot.h"
#include "sonar/ui/sonar_scatter.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cmath>
#include <numbers>

namespace orvenil {
namespace {

// Marker area in square points (1/72 inch) and the sizes of the texts in points.
constexpr double marker_area_points = 20.0;
constexpr double title_points = 12.0;
constexpr double label_points = 10.0;
constexpr double points_per_inch = 72.0;

const QColor grid_colour(0xb0, 0xb0, 0xb0, 128); // opacity 0.5
constexpr int tick_length = 5;
constexpr int colour_bar_width = 20;

QFont sized_font(const QFont& base, double points) {
    QFont font = base;
    font.setPointSizeF(points);
    return font;
}

QString colour_bar_label(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("Температура (°C)")
                                              : QStringLiteral("Глубина (м)");
}

QString value_unit(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("°C") : QStringLiteral("м");
}

QString value_name(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("температура") : QStringLiteral("глубина");
}

// Tick labels with as many decimals as the tick step needs, the same on every tick (56.000, 56.005, 56.010),
// instead of each label's own shortest form (56, 56.005, 56.01).
class EvenDecimalsTicker : public QCPAxisTicker {
protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        decimals_ = decimals_of(tickStep);
        step_ = tickStep;
        return QCPAxisTicker::createTickVector(tickStep, range);
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        if (std::abs(tick) < step_ * 1e-9) {
            tick = 0.0; // no "-0.000" where rounding left a tiny remainder
        }
        return QString::number(tick, 'f', decimals_);
    }

private:
    // The fewest decimals that write the step exactly (0.005 needs three, 2.5 one, 10 none).
    static int decimals_of(double step) {
        constexpr int most = 15;
        double scaled = step;
        for (int decimals = 0; decimals < most; ++decimals, scaled *= 10) {
            if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled) {
                return decimals;
            }
        }
        return most;
    }

    int decimals_ = 0;
    double step_ = 1.0;
};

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

QString map_value_genitive(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? QStringLiteral("температуры") : QStringLiteral("глубины");
}

SonarMapWindow::SonarMapWindow(std::shared_ptr<const SonarMapData> data, QWidget* parent)
    : QMainWindow(parent), data_(std::move(data)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Карта ") + map_value_genitive(data_->value_kind));
    build_plot();
    build_toolbar();
    statusBar()->setSizeGripEnabled(true);
}

SonarMapWindow::~SonarMapWindow() = default;

QCPAxisRect* SonarMapWindow::map_rect() const {
    return plot_->axisRect();
}

void SonarMapWindow::build_plot() {
    plot_ = new SonarMapPlot(this);
    plot_->setObjectName(QStringLiteral("map_plot"));
    setCentralWidget(plot_);
    const QFont label_font = sized_font(plot_->font(), label_points);

    QCPAxisRect* rect = plot_->axisRect();
    style_axis(*rect->axis(QCPAxis::atBottom), QStringLiteral("Долгота (°)"), label_font);
    style_axis(*rect->axis(QCPAxis::atLeft), QStringLiteral("Широта (°)"), label_font);
    show_frame_edge(*rect->axis(QCPAxis::atTop));
    show_frame_edge(*rect->axis(QCPAxis::atRight));
    // The grid lies over the points, so that positions can be read where the points are dense.
    plot_->moveLayer(plot_->layer(QStringLiteral("grid")), plot_->layer(QStringLiteral("main")),
                     QCustomPlot::limAbove);

    scatter_ = new SonarScatter(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft), data_);
    scatter_->set_marker_diameter(2.0 * std::sqrt(marker_area_points / std::numbers::pi) *
                                  plot_->logicalDpiX() / points_per_inch);

    auto* title = new QCPTextElement(plot_, windowTitle(), sized_font(plot_->font(), title_points));
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, title);

    colour_scale_ = new QCPColorScale(plot_);
    plot_->plotLayout()->addElement(1, 1, colour_scale_);
    colour_scale_->setType(QCPAxis::atRight);
    colour_scale_->setGradient(colour_gradient(scatter_->colour_map()));
    colour_scale_->setDataRange(QCPRange(data_->scale.lower, data_->scale.upper));
    colour_scale_->setBarWidth(colour_bar_width);
    colour_scale_->setRangeDrag(false);
    colour_scale_->setRangeZoom(false);
    colour_scale_->axis()->setLabel(colour_bar_label(data_->value_kind));
    colour_scale_->axis()->setLabelFont(label_font);
    colour_scale_->axis()->setTickLabelFont(label_font);
    colour_scale_->axis()->setSubTicks(false);
    colour_scale_->axis()->setTicker(QSharedPointer<QCPAxisTicker>(new EvenDecimalsTicker));
    // The bar runs exactly alongside the plot area.
    auto* margins = new QCPMarginGroup(plot_);
    rect->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
    colour_scale_->setMarginGroup(QCP::msTop | QCP::msBottom, margins);

    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // No replot yet: showing the window lays the plot out and draws it once.
    set_full_view();

    plot_->installEventFilter(this);
    connect(plot_, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { statusBar()->showMessage(point_text_at(event->position())); });
}

void SonarMapWindow::build_toolbar() {
    toolbar_ = addToolBar(QStringLiteral("Карта"));
    toolbar_->setObjectName(QStringLiteral("map_toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    full_view_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                            QStringLiteral("Весь вид"), this, [this] { reset_view(); });
    full_view_action_->setToolTip(QStringLiteral("Показать все точки (колесо мыши — масштаб, "
                                                 "перетаскивание — сдвиг)"));
    full_view_action_->setShortcut(QKeySequence(Qt::Key_Home));

    save_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                       QStringLiteral("Сохранить"), this, [this] { save_picture(); });
    save_action_->setToolTip(QStringLiteral("Сохранить изображение карты (PNG или PDF)"));
    save_action_->setShortcut(QKeySequence::Save);
}

void SonarMapWindow::reset_view() {
    set_full_view();
    plot_->replot();
}

void SonarMapWindow::set_full_view() {
    const ValueRange x = axis_view_range(data_->longitude);
    const ValueRange y = axis_view_range(data_->latitude);
    plot_->xAxis->setRange(x.lower, x.upper);
    plot_->yAxis->setRange(y.lower, y.upper);
}

void SonarMapWindow::save_picture() {
    const QString path = dialogs().save_file(
        this,
        {{QStringLiteral("PNG"), QStringLiteral("*.png")}, {QStringLiteral("PDF"), QStringLiteral("*.pdf")}},
        QStringLiteral(".png"));
    if (path.isEmpty()) {
        return;
    }
    const QString failure = write_picture(path);
    if (!failure.isEmpty()) {
        dialogs().error(this, QStringLiteral("Ошибка записи"), failure);
    }
}

QString SonarMapWindow::write_picture(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? write_pdf(path) : write_png(path);
}

QString SonarMapWindow::write_png(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QPixmap picture = plot_->toPixmap(plot_->width(), plot_->height(), 1.0);
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QStringLiteral("Не удалось создать изображение");
    }
    return file.commit() ? QString() : file.errorString();
}

QString SonarMapWindow::write_pdf(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QSize size = plot_->size();
    const int dpi = plot_->logicalDpiX();
    {
        // At the screen's resolution one plot pixel is one device pixel, so texts keep their sizes; the page
        // is the figure's size in inches.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Orvenil"));
        writer.setTitle(windowTitle());
        writer.setResolution(dpi);
        QPageLayout layout(
            QPageSize(QSizeF(size.width() * points_per_inch / dpi, size.height() * points_per_inch / dpi),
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
        plot_->toPainter(&painter, size.width(), size.height());
        painter.end();
    }
    return file.commit() ? QString() : file.errorString();
}

QString SonarMapWindow::point_text_at(const QPointF& position) {
    QCPAxisRect* rect = map_rect();
    if (!rect->rect().contains(position.toPoint()) || data_->empty()) {
        return {};
    }
    const QCPAxis& x_axis = *rect->axis(QCPAxis::atBottom);
    const QCPAxis& y_axis = *rect->axis(QCPAxis::atLeft);
    const std::optional<std::size_t> found =
        index().nearest(x_axis.pixelToCoord(position.x()), y_axis.pixelToCoord(position.y()),
                        rect->width() / x_axis.range().size(), rect->height() / y_axis.range().size());
    if (!found) {
        return {};
    }
    const std::size_t i = *found;
    return QStringLiteral("Долгота: %1°, широта: %2°, %3: %4 %5 (%6)")
        .arg(QString::number(data_->longitude[i], 'f', 6), QString::number(data_->latitude[i], 'f', 6),
             value_name(data_->value_kind), QString::fromStdString(float_text(data_->value[i])),
             value_unit(data_->value_kind), QString::fromStdString(data_->source_files[data_->source[i]]));
}

bool SonarMapWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && event->type() == QEvent::Leave) {
        statusBar()->clearMessage();
    }
    return QMainWindow::eventFilter(watched, event);
}

const NearestPointIndex& SonarMapWindow::index() {
    if (!index_) {
        index_ = std::make_unique<NearestPointIndex>(data_->longitude, data_->latitude);
    }
    return *index_;
}

} // namespace orvenil
