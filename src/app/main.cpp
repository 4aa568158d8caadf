#include "app/main_window.h"
#include "device/pvt_capture.h"
#include "gpx/file_io.h"
#include "ui/post_to_ui.h"
#include "ui/qt_translation.h"
#include "ui/theme.h"
#include "ui/worker_pool.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    orvenil::ignore_file_size_signal();
    QApplication app(argc, argv);
    orvenil::install_qt_translation(app);
    orvenil::apply_dark_theme(app);
    // Closing the main window ends the program even while map windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    auto window = std::make_unique<orvenil::MainWindow>();
    QObject::connect(window.get(), &orvenil::MainWindow::closing, &app, &QCoreApplication::quit);
    window->open();
    const int status = app.exec();
    // From here on what the live capture's thread posts is dropped.
    orvenil::close_ui_posting();
    // The windows go first, and with them the owners of the jobs on the worker pool, which cancel them: a
    // lake bottom still being computed stops at its next look at its flag, meanwhile the capture below ends.
    window.reset();
    // A live capture's converter is asked to stop, as the unit then stops streaming; within the stop grace.
    orvenil::end_pvt_capture();
    // None of the jobs may be inside the geodata library while the program tears that down, so the program
    // waits for them a while; one that takes longer is left to the end of the process.
    orvenil::worker_pool().waitForDone(3000);
    return status;
}
