#include "app/device_buttons.h"

#include "device/device_queries.h"
#include "device/pvt_capture.h"
#include "device/transfers.h"

#include <QPushButton>
#include <QWidget>

namespace orvenil {

void connect_device_buttons(QWidget& window) {
    const struct {
        const char* name;
        void (*operation)();
    } bindings[] = {{"get_waypoints", &get_waypoints}, {"get_tracks", &get_tracks},
                    {"put_routes", &put_routes},       {"put_waypoints", &put_waypoints},
                    {"info_file", &info_file},         {"id_info", &id_info},
                    {"get_position", &get_position},   {"start_pvt", &start_pvt},
                    {"stop_pvt", &stop_pvt},           {"save_pvt_to_file", &save_pvt_to_file}};
    for (const auto& binding : bindings) {
        if (auto* button = window.findChild<QPushButton*>(QLatin1String(binding.name))) {
            QObject::connect(button, &QPushButton::clicked, &window,
                             [operation = binding.operation] { operation(); });
        }
    }
}

} // namespace orvenil
