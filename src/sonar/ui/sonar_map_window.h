#pragma once

#include "sonar/core/nearest_point_index.h"
#include "sonar/core/sonar_map_data.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QCPAxisRect;
class QCPColorScale;
class QToolBar;
class QAction;

namespace orvenil {

class SonarMapPlot;
class SonarScatter;

// "температуры" or "глубины": the map's value in the genitive, as in "Карта температуры".
QString map_value_genitive(SonarMapValue kind);

// One depth or temperature map, in a window of its own: longitude across, latitude up, in unscaled degrees;
// each point a round marker coloured by its value, a colour bar with its label beside the plot, the title
// above, a dashed grid. The toolbar returns to the full view and saves the picture (more actions may be
// added to it); the wheel zooms, dragging pans; the status line names the point nearest to the mouse.
// The window deletes itself when closed and never keeps the program running.
class SonarMapWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit SonarMapWindow(std::shared_ptr<const SonarMapData> data, QWidget* parent = nullptr);
    ~SonarMapWindow() override;

    // What the map draws: each point's longitude, latitude, value and source file.
    const SonarMapData& data() const { return *data_; }
    std::shared_ptr<const SonarMapData> shared_data() const { return data_; }

    SonarMapPlot* plot() const { return plot_; }
    QCPAxisRect* map_rect() const;
    SonarScatter* scatter() const { return scatter_; }
    QCPColorScale* colour_scale() const { return colour_scale_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* full_view_action() const { return full_view_action_; }
    QAction* save_action() const { return save_action_; }

    // Back to the view of all points.
    void reset_view();
    // Asks for a file name (PNG or PDF) and saves the picture there.
    void save_picture();
    // Writes the picture as the plot shows it, whole or not at all: PDF when the name ends in ".pdf" (any
    // letter case), PNG otherwise. Gives the reason of a failure, or an empty text.
    QString write_picture(const QString& path);

    // The status text for the mouse at a position in the plot's pixels: the position, value and file of
    // the nearest point; empty outside the plot area.
    QString point_text_at(const QPointF& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_plot();
    void build_toolbar();
    void set_full_view();
    QString write_png(const QString& path);
    QString write_pdf(const QString& path);
    const NearestPointIndex& index();

    std::shared_ptr<const SonarMapData> data_;
    SonarMapPlot* plot_ = nullptr;
    SonarScatter* scatter_ = nullptr;
    QCPColorScale* colour_scale_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* full_view_action_ = nullptr;
    QAction* save_action_ = nullptr;
    // Built at the first mouse move: a window that is only looked at does not pay for it.
    std::unique_ptr<NearestPointIndex> index_;
};

} // namespace orvenil
