/*
 * Opens a new QSettings for each caller, choosing the store by whether an override path has been
 * set.
 */
#include "ui/settings.h"

#include <QSettings>

namespace orvenil {
namespace {

QString& settings_file() {
    static QString path;
    return path;
}

} // namespace

std::unique_ptr<QSettings> open_settings() {
    if (!settings_file().isEmpty()) {
        return std::make_unique<QSettings>(settings_file(), QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Orvenil"), QStringLiteral("Orvenil"));
}

void use_settings_file(const QString& path) {
    // Affects only later open_settings() calls; a QSettings opened earlier stays on its store.
    settings_file() = path;
}

} // namespace orvenil
