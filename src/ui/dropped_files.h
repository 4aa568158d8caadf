#pragma once

#include <QStringList>

class QMimeData;

namespace orvenil {

// The local files among the dropped addresses whose names end in .gpx (any letter case), in order.
QStringList dropped_gpx_files(const QMimeData& data);

} // namespace orvenil
