#pragma once

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace orvenil {

// The program's one window (`root`): the ten tabs above, the port selector and the event log in the bottom
// strip. Building it registers the selector and the log for the device operations.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QComboBox* combo() const { return combo_; }
    QPlainTextEdit* log_text() const { return log_text_; }
    QPlainTextEdit* pvt_textbox() const { return pvt_textbox_; }

signals:
    // The user closed the window: the program ends, whatever other windows (maps) are still open.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_tabs();
    QLayout* build_bottom_strip();

    QTabWidget* tabs_ = nullptr;
    QComboBox* combo_ = nullptr;
    QPlainTextEdit* log_text_ = nullptr;
    QPlainTextEdit* pvt_textbox_ = nullptr;
};

} // namespace orvenil
