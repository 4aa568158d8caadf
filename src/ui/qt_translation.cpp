#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvenil {

bool install_qt_translation(QCoreApplication& application) {
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    auto* translator = new QTranslator(&application);
    // "qt" is the catalog of all Qt modules (windeployqt merges them into it), "qtbase" the one that holds
    // the widgets' and dialogs' texts.
    for (const QString& folder : folders) {
        for (const QString& catalog : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
            if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalog, QStringLiteral("_"),
                                 folder) &&
                QCoreApplication::installTranslator(translator)) {
                return true;
            }
        }
    }
    delete translator;
    return false;
}

} // namespace orvenil
