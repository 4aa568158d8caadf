#include "app/window_placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>

namespace orvenil {
namespace {

// The window manager's frame is known only once the window is shown; this is room for a usual one (a
// title bar and thin borders), so that a window that just fits without it is not cut off with it.
constexpr QMargins frame_allowance(8, 32, 8, 8);

QRect with_frame(const QRect& inner) {
    return inner.marginsAdded(frame_allowance);
}

} // namespace

WindowPlacement initial_placement(QSize preferred, const QRect& available) {
    const QRect inner_area = available.marginsRemoved(frame_allowance);
    if (preferred.width() <= inner_area.width() && preferred.height() <= inner_area.height()) {
        QRect geometry(QPoint(), preferred);
        geometry.moveCenter(inner_area.center());
        return {geometry, false};
    }
    return {inner_area, true};
}

bool fits_a_screen(const QRect& geometry) {
    if (!geometry.isValid()) {
        return false;
    }
    const QRect framed = with_frame(geometry);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(framed)) {
            return true;
        }
    }
    return false;
}

} // namespace orvenil
