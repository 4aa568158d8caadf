#pragma once

// "Карта для прибора…": the shown isobaths written as a map for the unit, with mkgmap off the UI thread.

#include "contours/isobaths.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QProgressBar;
class QWidget;

namespace orvenil {

template <typename Result> class LatestJob;

// "Карта для прибора…": the isobaths a map window shows, written as a Garmin map for the unit's memory card.
// Asks the way and the files through the dialog seam, runs mkgmap off the UI thread with a busy bar in the
// window's status line (the window stays usable), and says how it ended. Closing the window stops mkgmap.
class ChartExport : public QObject {
    Q_OBJECT
public:
    // `name`: the chart's name, also offered as its file name.
    ChartExport(QMainWindow* window, std::string name);
    ~ChartExport() override;

    void start(const std::vector<Isobath>& lines, double interval_m);
    bool busy() const { return busy_; }
    // The busy bar and its text, shown while mkgmap runs (a second start meanwhile does nothing).
    QWidget* progress() const { return progress_; }

    // How a run of mkgmap ended: the message to show, and whether the chart was written.
    struct Outcome {
        QString text;
        bool written = false;
    };

signals:
    // A chart was written or failed, and the message saying so was shown.
    void finished();

private:
    void finish(const Outcome& outcome);

    QMainWindow* window_;
    std::string name_;
    QWidget* progress_ = nullptr;
    std::unique_ptr<LatestJob<Outcome>> job_;
    bool busy_ = false;
};

} // namespace orvenil
