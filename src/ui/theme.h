#pragma once

#include <QColor>

class QApplication;

namespace orvenil {

// The colours of the dark theme, shared by the style sheet and the widgets that paint themselves.
namespace theme {
inline const QColor window{0x1e, 0x20, 0x24};
inline const QColor surface{0x26, 0x29, 0x2f};
inline const QColor field{0x15, 0x17, 0x1a};
inline const QColor border{0x3a, 0x3f, 0x47};
inline const QColor text{0xe4, 0xe7, 0xeb};
inline const QColor muted_text{0x9a, 0xa1, 0xab};
inline const QColor disabled_text{0x6b, 0x71, 0x7a};
// The role colours carry white button text at a contrast of at least 4.5:1 (WCAG AA), hovered and pressed
// too.
inline const QColor primary{0x25, 0x63, 0xeb};
inline const QColor success{0x1e, 0x7b, 0x47};
inline const QColor danger{0xc4, 0x3c, 0x3c};
inline const QColor info{0x17, 0x75, 0x8f};
} // namespace theme

// Fusion style, a dark palette and the style sheet of the whole program. A button takes one of the colour
// roles by its dynamic property, set before it is shown: button->setProperty("role", "success"). The roles
// are "primary", "success", "danger" and "info"; a button without one gets the neutral look.
void apply_dark_theme(QApplication& app);

} // namespace orvenil
