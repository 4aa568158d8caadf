#pragma once

#include <QRect>
#include <QSize>

namespace orvenil {

// Where a window opens: its inner geometry and whether it fills the screen's available area.
struct WindowPlacement {
    QRect geometry;
    bool maximised = false;
};

// At the preferred size, centred in the screen's available area, when that area holds it with its frame;
// otherwise filling the area (maximised), so that nothing at the window's bottom lies below the screen's
// edge. The geometry is then the one the window gets back when the user restores it: the area less the
// frame.
WindowPlacement initial_placement(QSize preferred, const QRect& available);

// Whether a remembered inner geometry, with the frame around it, lies within the available area of one of
// the screens now present; a window saved on a screen that is gone or was larger is placed anew.
bool fits_a_screen(const QRect& geometry);

} // namespace orvenil
