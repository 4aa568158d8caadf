/*
 * Picks by the address and the end of its name alone, without looking at the disk, so a listed
 * path need not exist.
 */
#include "ui/dropped_files.h"

#include <QMimeData>
#include <QUrl>

namespace orvenil {

QStringList dropped_gpx_files(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".gpx"), Qt::CaseInsensitive)) {
            files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace orvenil
