#pragma once

#include "app/device_operations.h"
#include "app/window_placement.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace orvenil {

class DeviceButtons;

// The program's one window (`root`): the ten tabs above, the port selector and the event log in the bottom
// strip. Building it registers the selector and the log for the device operations, and chooses the port of
// the last run again when it is still present; closing it remembers the port and the window's place.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Shows the window where it was at the end of the last run when that still fits the screens present,
    // else placed on its screen at its initial size, or filling the screen's available area when that is
    // too small for it.
    void open();

    QTabWidget* tabs() const { return tabs_; }
    QComboBox* combo() const { return combo_; }
    QPlainTextEdit* log_text() const { return log_text_; }
    // Reads the serial ports anew into the selector's list.
    QToolButton* refresh_ports_button() const { return refresh_ports_; }
    QPlainTextEdit* pvt_textbox() const { return pvt_textbox_; }

signals:
    // The user closed the window: the program ends, whatever other windows (maps) are still open.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_tabs();
    // The device tabs of the group, their buttons made from the operations table.
    void add_device_tabs(DeviceButtons& buttons, TabGroup group);
    QWidget* make_device_page(const DeviceTab& tab, const QList<QPushButton*>& buttons);
    QLayout* build_bottom_strip();
    QLayout* build_port_column();
    std::optional<WindowPlacement> remembered_placement() const;
    WindowPlacement placement_on_screen() const;
    void remember_state() const;

    QTabWidget* tabs_ = nullptr;
    QComboBox* combo_ = nullptr;
    QToolButton* refresh_ports_ = nullptr;
    QPlainTextEdit* log_text_ = nullptr;
    QPlainTextEdit* pvt_textbox_ = nullptr;
};

} // namespace orvenil
