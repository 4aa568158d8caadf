// The map window: puts the figure, its points, the toolbars and the lake bottom together, and names the
// point under the mouse.

#pragma once

#include "contours/bottom_map.h"
#include "sonar/core/nearest_point_index.h"
#include "sonar/core/sonar_map_data.h"
#include "sonar/core/sonar_table.h"
#include "sonar/ui/bottom_layer.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

class QCPAxisRect;
class QCPColorMap;
class QCPColorScale;
class QDockWidget;
class QLabel;
class QToolBar;
class QAction;

namespace orvenil {

struct CrossoverLevels;
template <typename Result> class LatestJob;
class BottomToolBar;
class ChartExport;
class DepthCorrectionsPanel;
class IsobathLines;
class SonarMapPlot;
class SonarScatter;

// "температуры" or "глубины": the map's value in the genitive, as in "Карта температуры".
QString map_value_genitive(SonarMapValue kind);

// One depth or temperature map, in a window of its own: longitude across, latitude up, in degrees at true
// scale (a metre east as long as a metre north); each point a round marker coloured by its value, a colour
// bar with its label beside the plot, the title above, a dashed grid. The toolbar returns to the full view
// and saves the picture (more actions may be added to it); the wheel zooms, dragging pans; the status line
// names the point nearest to the mouse. The window deletes itself when closed and never keeps the program
// running.
//
// A depth map also shows the lake bottom on request (the switch "Изобаты" of its second toolbar): the depth
// surface between the points under them, painted in the map's colours and blank where nobody measured, and
// the isobaths with their depths, with the interval, the largest gap and the depth corrections at hand.
// The window assembles the bottom from its controls and its BottomLayer, which computes it off the UI thread.
class SonarMapWindow : public QMainWindow {
    Q_OBJECT
public:
    // The map of `data`, drawn from `table` (which the lake bottom is computed from).
    SonarMapWindow(std::shared_ptr<const SonarTable> table, std::shared_ptr<const SonarMapData> data,
                   QWidget* parent = nullptr);
    ~SonarMapWindow() override;

    // What the map draws: each point's longitude, latitude, value and source file.
    const SonarMapData& data() const { return *data_; }
    std::shared_ptr<const SonarMapData> shared_data() const { return data_; }

    SonarMapPlot* plot() const { return plot_; }
    QCPAxisRect* map_rect() const;
    SonarScatter* scatter() const { return scatter_; }
    // The plot's colour bar: the points follow its range.
    QCPColorScale* colour_scale() const { return colour_scale_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* full_view_action() const { return full_view_action_; }
    QAction* save_action() const { return save_action_; }

    BottomToolBar* bottom_toolbar() const { return bottom_toolbar_; }
    DepthCorrectionsPanel* depth_corrections() const { return corrections_; }
    QDockWidget* corrections_dock() const { return corrections_dock_; }
    QCPColorMap* surface_map() const { return bottom_->surface_map(); }
    IsobathLines* isobath_lines() const { return bottom_->isobath_lines(); }
    // The lake bottom's line in the status bar: what was built and left out, or why nothing was.
    QLabel* bottom_status() const { return bottom_->status(); }
    // "Карта для прибора…": the isobaths shown as a map for the unit.
    ChartExport* chart_export() const { return chart_export_; }
    // Whether a computation of the bottom is under way.
    bool bottom_busy() const { return bottom_->busy(); }
    // Whether the files' levels are being estimated where their tracks cross.
    bool levels_busy() const;
    // The bottom shown (or the reason it is not); none before the first result or while the switch is off.
    const BottomSurface* bottom_surface() const { return bottom_->surface(); }
    // The settings the controls give (the grid fitted to the plot as it was when the switch went on).
    BottomSettings bottom_settings() const;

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

signals:
    // A computation of the bottom ended and its result (or failure) is shown.
    void bottom_shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_plot();
    void build_toolbar();
    void build_bottom();
    void switch_isobaths(bool on);
    void request_bottom();
    // The files' levels where their tracks cross, for the corrections table: a million soundings take a
    // third of a second, so off the UI thread.
    void request_levels();
    void show_bottom();
    // Over the surface the points are smaller and darker; without it, as they were.
    void show_points_over_surface(bool over_surface);
    void show_corrections();
    // Moves the window left as far as it must to stay within its screen.
    void move_into_screen();
    std::size_t cells_across_plot() const;
    void set_full_view();
    const NearestPointIndex& index();

    std::shared_ptr<const SonarTable> table_;
    std::shared_ptr<const SonarMapData> data_;
    SonarMapPlot* plot_ = nullptr;
    SonarScatter* scatter_ = nullptr;
    QCPColorScale* colour_scale_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* full_view_action_ = nullptr;
    QAction* save_action_ = nullptr;
    // Built at the first mouse move: a window that is only looked at does not pay for it.
    std::unique_ptr<NearestPointIndex> index_;

    BottomToolBar* bottom_toolbar_ = nullptr;
    DepthCorrectionsPanel* corrections_ = nullptr;
    QDockWidget* corrections_dock_ = nullptr;
    bool corrections_shown_before_ = false;
    BottomLayer* bottom_ = nullptr;
    std::vector<std::string> level_files_; // the corrections table's files
    std::unique_ptr<LatestJob<CrossoverLevels>> levels_job_;
    std::size_t cells_across_ = 0;
    ChartExport* chart_export_ = nullptr;
};

} // namespace orvenil
