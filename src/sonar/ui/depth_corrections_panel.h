#pragma once

// The table of depth corrections beside the map: the transducer offset and each file's water level.

#include "contours/crossover_levels.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace orvenil {

// The corrections that make the depths of the lake bottom true: the transducer offset added to every depth,
// and a table "Файл" / "Поправка уровня, м" with a water-level correction for each source file, so that logs
// taken at different water levels fit together. Numbers are shown and typed with a decimal comma. Beside
// each correction, the file's level against the others where their tracks cross ("По пересечениям"), a
// warning in red under the table for files that disagree, and "Подобрать уровни", which adds the estimates
// to the corrections.
class DepthCorrectionsPanel : public QWidget {
    Q_OBJECT
public:
    // One row per name, in the order given (the table's source files, each once).
    explicit DepthCorrectionsPanel(const std::vector<std::string>& source_files, QWidget* parent = nullptr);

    QDoubleSpinBox* offset_box() const { return offset_; }
    QTableWidget* level_table() const { return table_; }
    // The correction box of a file's row.
    QDoubleSpinBox* level_box(int row) const;

    QLabel* level_warning() const { return level_warning_; }
    QPushButton* fit_levels_button() const { return fit_levels_; }

    double transducer_offset_m() const;
    // The files' corrections by source file; files without a correction (zero) are left out.
    std::map<std::string, double> level_corrections_m() const;

    // The estimates for the files as listed (their indices are the rows), made with the corrections shown.
    void show_level_estimates(const CrossoverLevels& levels);
    // The corrections changed since the estimates shown were made: they cannot be applied until new ones
    // come.
    void show_levels_pending();

signals:
    // A value was changed and its typing has ended.
    void changed();

private:
    QDoubleSpinBox* make_metres_box(double limit);
    QWidget* make_level_estimates();
    void show_level_estimate(int row, const LevelEstimate& estimate);
    // Adds each file's estimate to its correction, as one change.
    void fit_levels();

    QDoubleSpinBox* offset_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* level_warning_ = nullptr;
    QPushButton* fit_levels_ = nullptr;
    std::vector<std::string> source_files_;
    CrossoverLevels levels_; // the estimates shown
};

} // namespace orvenil
