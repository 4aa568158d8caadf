#pragma once

// The tab "Анализ эхолота": the files, the run that joins them into one table, its CSV and maps.

#include "sonar/core/sonar_map_data.h"
#include "sonar/core/sonar_table.h"
#include "sonar/ui/sonar_reading.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvenil {

class SonarMapWindow;
class StripedProgressBar;
class ToggleSwitch;

// The panel of the tab "Анализ эхолота": the user picks sonar GPX files, a job on the worker pool reads them
// one after another and joins their points into one table, which is saved as a CSV file and stays as the
// current table, from which "Карта" draws the depth or temperature map.
class SonarAnalyzerFrame : public QWidget {
    Q_OBJECT
public:
    explicit SonarAnalyzerFrame(QWidget* parent = nullptr);
    // Closes the map windows the panel opened. A run still reading is cancelled; it stops after its file and
    // its reports reach nobody.
    ~SonarAnalyzerFrame() override;

    // The listed files: those chosen ("Выбрать GPX" replaces the list) or dropped on the list (added at its
    // end, each file once), less those removed from it.
    const std::vector<std::filesystem::path>& files() const { return files_; }
    // The current table: the one the last run that reached the save step handed over, or none.
    std::shared_ptr<const SonarTable> current_table() const;
    // The colour toggle: temperature when on, depth when off.
    bool use_temp() const;
    // The map windows opened from this panel that are still open, oldest first.
    std::vector<SonarMapWindow*> map_windows() const;

    // A new window with the map of a table coloured by the given column, at its figure's size (or the size
    // of the last map window closed) but not yet shown; "Карта" shows it over the main window. Escape closes
    // it. Nothing when no row has a finite position and value to draw. The window keeps
    // the table for the lake bottom.
    static SonarMapWindow* make_map_window(std::shared_ptr<const SonarTable> table, SonarMapValue kind);

    // Adds files at the end of the list, leaving out those already listed; nothing while a run reads them.
    void add_files(const QStringList& paths);
    // Takes the selected files off the list; nothing while a run reads them.
    void remove_selected_files();

public slots:
    void select();
    void start();
    void cancel();
    void plot();

private:
    void build_widgets();
    bool list_editable() const;
    void place_map_window(QWidget& map) const;
    void take_report(const SonarReadReport& report);
    void _on_error(const std::filesystem::path& file, const std::string& msg);
    void _on_cancel();
    void _save_csv();
    void _reset_ui();
    void set_status(const QString& text);

    std::vector<std::filesystem::path> files_;
    // The only thing the panel shares with a run: its cancel flag (the run holds one of its own).
    std::shared_ptr<std::atomic<bool>> cancel_flag_ = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<SonarReadReport> reading_;
    std::shared_ptr<const SonarTable> table_;
    std::vector<QPointer<SonarMapWindow>> map_windows_;

    QPushButton* select_button_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* plot_button_ = nullptr;
    ToggleSwitch* toggle_ = nullptr;
    QListWidget* file_list_ = nullptr;
    QLabel* status_ = nullptr;
    StripedProgressBar* progress_ = nullptr;
};

} // namespace orvenil
