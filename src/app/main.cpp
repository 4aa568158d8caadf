#include "app/main_window.h"
#include "device/pvt_capture.h"
#include "gpx/file_io.h"
#include "ui/latest_job_runner.h"
#include "ui/post_to_ui.h"
#include "ui/qt_translation.h"
#include "ui/theme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    orvenil::ignore_file_size_signal();
    QApplication app(argc, argv);
    orvenil::install_qt_translation(app);
    orvenil::apply_dark_theme(app);
    // Closing the main window ends the program even while map windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    orvenil::MainWindow window;
    QObject::connect(&window, &orvenil::MainWindow::closing, &app, &QCoreApplication::quit);
    window.open();
    const int status = app.exec();
    // Worker threads are detached and never hold the program open; from here on what they post is dropped.
    orvenil::close_ui_posting();
    // A live capture's converter is asked to stop, as the unit then stops streaming; within the stop grace.
    orvenil::end_pvt_capture();
    // A lake bottom still being computed for a map window stops at its next look at the cancel flag; it must
    // not be inside the geodata library while the program tears that down.
    orvenil::LatestJobRunner::cancel_all_and_wait(std::chrono::seconds(3));
    return status;
}
