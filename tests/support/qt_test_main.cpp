// The main() of the widget tests: one QApplication with the program's own theme, so that sizes and fonts are
// those the user sees. Runs headless unless a platform is named, with a settings store of its own.
#include "ui/settings.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    // What the windows remember goes to a file of this run, never to the user's own settings.
    const QTemporaryDir settings_dir;
    orvenil::use_settings_file(settings_dir.filePath(QStringLiteral("settings.ini")));
    return RUN_ALL_TESTS();
}
