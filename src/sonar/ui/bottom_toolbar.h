#pragma once

// The map window's second toolbar: the lake bottom's switch, interval, largest gap and actions.

#include <QToolBar>

#include <optional>

class QAction;
class QComboBox;
class QSpinBox;

namespace orvenil {

class ToggleSwitch;

// The map window's second toolbar, for the lake bottom: the switch "Изобаты", the interval between isobaths
// (automatic or a round 0.5 to 10 m), the largest gap the surface may bridge, "Сохранить изобаты" and
// "Карта для прибора…". The
// controls beside the switch are usable only while it is on; the whole bar is disabled where no depth is
// drawn.
class BottomToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit BottomToolBar(QWidget* parent = nullptr);

    ToggleSwitch* isobaths_switch() const { return switch_; }
    QComboBox* interval_box() const { return interval_; }
    QSpinBox* gap_box() const { return gap_; }
    QAction* save_action() const { return save_; }
    QAction* chart_action() const { return chart_; }

    bool isobaths_on() const;
    // The chosen interval in metres, or none for the automatic one.
    std::optional<double> interval_m() const;
    // The largest gap in metres, or none for the survey's own ("авто", the spin box's minimum).
    std::optional<double> largest_gap_m() const;

    // Tells in the gap's tooltip which gap "авто" came to for the bottom shown.
    void show_used_gap(double metres);

    // Whether the bottom can be drawn at all (a depth map); otherwise the switch is off and disabled.
    void set_available(bool available);

signals:
    void switched(bool on);
    void interval_changed();
    void gap_changed();

private:
    void update_enabled();

    ToggleSwitch* switch_ = nullptr;
    QComboBox* interval_ = nullptr;
    QSpinBox* gap_ = nullptr;
    QAction* save_ = nullptr;
    QAction* chart_ = nullptr;
    QList<QAction*> controls_;
};

} // namespace orvenil
