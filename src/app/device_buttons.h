#pragma once

class QWidget;

namespace orvenil {

// Binds each device button inside the window, found by its object name, to the operation of that name.
// While an operation runs, every button that would start the converter (the seven one-shot operations and
// "Старт PVT") is disabled, so clicks made meanwhile are not queued as further runs; each gets back the state
// it had. While a live capture's converter is alive the seven one-shot buttons are disabled likewise, so that
// one converter at a time holds the port; "Стоп PVT" and "Сохранить" stay usable.
void connect_device_buttons(QWidget& window);

} // namespace orvenil
