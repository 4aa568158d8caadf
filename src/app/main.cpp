#include "app/main_window.h"
#include "ui/theme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    orvenil::MainWindow window;
    window.show();
    // Closing the window ends the program; worker threads are detached and never hold it open.
    return app.exec();
}
