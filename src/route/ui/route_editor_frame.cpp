#include "route/ui/route_editor_frame.h"

namespace orvenil {

RouteEditorFrame::RouteEditorFrame(QWidget* parent) : QWidget(parent) {}

} // namespace orvenil
