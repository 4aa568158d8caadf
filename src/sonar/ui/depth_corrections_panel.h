#pragma once

// The table of depth corrections beside the map: the transducer offset and each file's water level.

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QTableWidget;

namespace orvenil {

// The corrections that make the depths of the lake bottom true: the transducer offset added to every depth,
// and a table "Файл" / "Поправка уровня, м" with a water-level correction for each source file, so that logs
// taken at different water levels fit together. Numbers are shown and typed with a decimal comma.
class DepthCorrectionsPanel : public QWidget {
    Q_OBJECT
public:
    // One row per name, in the order given (the table's source files, each once).
    explicit DepthCorrectionsPanel(const std::vector<std::string>& source_files, QWidget* parent = nullptr);

    QDoubleSpinBox* offset_box() const { return offset_; }
    QTableWidget* level_table() const { return table_; }
    // The correction box of a file's row.
    QDoubleSpinBox* level_box(int row) const;

    double transducer_offset_m() const;
    // The files' corrections by source file; files without a correction (zero) are left out.
    std::map<std::string, double> level_corrections_m() const;

signals:
    // A value was changed and its typing has ended.
    void changed();

private:
    QDoubleSpinBox* make_metres_box(double limit);

    QDoubleSpinBox* offset_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<std::string> source_files_;
};

} // namespace orvenil
