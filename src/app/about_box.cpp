/*
 * Builds the about text from the version macro, fixed lines and a table of library licences,
 * joined by newlines, and passes it to the dialog seam as one plain string.
 */
#include "app/about_box.h"

#include "ui/dialogs.h"

#include <QStringList>

namespace orvenil {
namespace {

struct Library {
    const char* name;
    const char* licence;
};

// Rows appear in the text in this order; a new library needs only a row here.
const Library libraries[] = {
    {"Qt", "LGPL-3.0-only"},
    {"QCustomPlot", "GPL-3.0-only"},
    {"GDAL", "MIT"},
    {"expat", "MIT"},
    {"ICU", "Unicode-3.0 (ICU)"},
    {"uchardet", "MPL-1.1 / GPL-2.0-or-later / LGPL-2.1-or-later"},
};

} // namespace

QString about_text() {
    QStringList lines;
    // ORVENIL_VERSION must expand to a string literal, since QStringLiteral builds its string at
    // compile time.
    lines << QStringLiteral("Orvenil %1").arg(QStringLiteral(ORVENIL_VERSION))
          << QStringLiteral("Связь с эхолотом Garmin, анализ записей эхолота и редактор маршрутов.")
          << QString() << QStringLiteral("Лицензия: GPL-3.0-or-later") << QString()
          << QStringLiteral("Связь с прибором: внешняя программа pygarmin (пакет PyGarmin для Python).")
          << QString() << QStringLiteral("Библиотеки:");
    for (const Library& library : libraries) {
        lines << QStringLiteral("%1 — %2").arg(QString::fromUtf8(library.name),
                                               QString::fromUtf8(library.licence));
    }
    return lines.join(u'\n');
}

void show_about(QWidget* parent) {
    dialogs().information(parent, QStringLiteral("О программе"), about_text());
}

} // namespace orvenil
