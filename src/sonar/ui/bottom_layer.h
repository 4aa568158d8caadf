#pragma once

// The lake bottom of a map window: the depth surface under the points and the isobaths over them, their
// computation off the UI thread, the line in the status bar that tells how it went, and the isobaths' export.

#include "contours/bottom_map.h"
#include "sonar/core/sonar_map_data.h"
#include "sonar/core/sonar_table.h"

#include <QObject>

#include <memory>
#include <vector>

class QCPColorMap;
class QCPColorScale;
class QCustomPlot;
class QLabel;
class QMainWindow;

namespace orvenil {

struct BottomResult;
class IsobathLines;
template <typename Result> class LatestJob;

class BottomLayer : public QObject {
    Q_OBJECT
public:
    // Draws on the plot's axis rectangle. The surface shares the colour bar's colours and range; it widens
    // that range beyond `points_range`, the points' own, where corrected depths reach further. The status
    // line goes into the window's status bar, and the window is the parent of the export's dialogs.
    BottomLayer(std::shared_ptr<const SonarTable> table, QCustomPlot& plot, QCPColorScale& colour_scale,
                ValueRange points_range, QMainWindow& window);
    ~BottomLayer() override;

    QCPColorMap* surface_map() const { return surface_map_; }
    IsobathLines* isobath_lines() const { return isobath_lines_; }
    // What was built and left out, or why nothing was; hidden while the bottom is.
    QLabel* status() const { return status_; }
    // Whether a computation is under way.
    bool busy() const { return busy_; }
    // The bottom shown (or the reason it is not); none before the first result or while hidden.
    const BottomSurface* surface() const { return surface_.get(); }
    // The isobaths shown and their interval.
    const std::vector<Isobath>& lines() const;
    double interval_m() const { return interval_m_; }

    // Computes the bottom for these settings off the UI thread; the bottom shown stays until the result is
    // in. A newer request replaces this one. Where only the interval differs from the surface shown, only
    // the lines are traced anew. Settings that make no sense show why, in the status line.
    void request(const BottomSettings& settings);
    // Cancels a computation under way and hides the bottom.
    void hide();
    // Asks for a file name (GPX, KML or GeoJSON) and writes the isobaths shown there.
    void save_isobaths();

signals:
    // A computation was handed to the worker: lines of older settings are not to be used meanwhile.
    void started();
    // A computation ended and its result (or failure) is shown.
    void shown();
    // The surface is now shown under the points, or not any more.
    void surface_shown(bool shown);

private:
    void show_result(BottomResult& result);
    void show_surface(bool shown);
    void set_lines(std::shared_ptr<const std::vector<Isobath>> lines);
    void set_status(const std::string& text, bool problem);

    std::shared_ptr<const SonarTable> table_;
    QCustomPlot& plot_;
    QCPColorScale& colour_scale_;
    ValueRange points_range_;
    QMainWindow& window_;
    QCPColorMap* surface_map_ = nullptr;
    IsobathLines* isobath_lines_ = nullptr;
    QLabel* status_ = nullptr;
    std::unique_ptr<LatestJob<BottomResult>> job_;
    bool busy_ = false;
    BottomSettings requested_; // of the newest request, the only one whose result is shown
    std::shared_ptr<const BottomSurface> surface_;
    BottomSettings surface_settings_; // what surface_ was built with
    std::shared_ptr<const std::vector<Isobath>> lines_;
    double interval_m_ = 0.0;
};

} // namespace orvenil
