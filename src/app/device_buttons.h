#pragma once

class QWidget;

namespace orvenil {

// Binds each device button inside the window, found by its object name, to the operation of that name.
void connect_device_buttons(QWidget& window);

} // namespace orvenil
