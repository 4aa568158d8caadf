#include "app/device_buttons.h"

#include "device/device_queries.h"
#include "device/pvt_capture.h"
#include "device/transfers.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvenil {

namespace {

struct Binding {
    const char* name;
    void (*operation)();
};

const Binding bindings[] = {{"get_waypoints", &get_waypoints}, {"get_tracks", &get_tracks},
                            {"put_routes", &put_routes},       {"put_waypoints", &put_waypoints},
                            {"info_file", &info_file},         {"id_info", &id_info},
                            {"get_position", &get_position}};

// Live capture starts the converter on the same port; stopping and saving it start nothing and stay usable.
constexpr const char* live_capture_start = "start_pvt";

// Disables the enabled buttons that start the converter for its lifetime, then enables them again: the
// one-shot ones, and with `with_capture_start` "Старт PVT" too.
class ConverterButtonsLock {
public:
    ConverterButtonsLock(QWidget& window, bool with_capture_start) {
        QStringList names;
        if (with_capture_start) {
            names << QString::fromLatin1(live_capture_start);
        }
        for (const Binding& binding : bindings) {
            names << QString::fromLatin1(binding.name);
        }
        for (const QString& name : names) {
            auto* button = window.findChild<QPushButton*>(name);
            if (button != nullptr && button->isEnabled()) {
                button->setEnabled(false);
                disabled_ << button;
            }
        }
    }
    ~ConverterButtonsLock() {
        for (const QPointer<QPushButton>& button : disabled_) {
            if (!button.isNull()) {
                button->setEnabled(true);
            }
        }
    }
    ConverterButtonsLock(const ConverterButtonsLock&) = delete;
    ConverterButtonsLock& operator=(const ConverterButtonsLock&) = delete;

private:
    QList<QPointer<QPushButton>> disabled_;
};

// While a capture's converter is alive (after "Стоп PVT" too, until it has ended) the one-shot operations
// wait: a second converter on the same port would garble both. "Старт PVT" stays, as it never runs two.
void follow_live_capture(QWidget& window) {
    auto lock = std::make_shared<std::optional<ConverterButtonsLock>>();
    watch_pvt_converter([window = QPointer<QWidget>(&window), lock] {
        if (window.isNull() || !pvt_converter_alive()) {
            lock->reset();
        } else if (!lock->has_value()) {
            lock->emplace(*window, false);
        }
    });
}

} // namespace

void connect_device_buttons(QWidget& window) {
    for (const Binding& binding : bindings) {
        if (auto* button = window.findChild<QPushButton*>(QLatin1String(binding.name))) {
            QObject::connect(button, &QPushButton::clicked, &window,
                             [&window, operation = binding.operation] {
                                 const ConverterButtonsLock lock(window, true);
                                 operation();
                             });
        }
    }
    // Live capture runs in the background: its buttons return at once and lock nothing.
    const Binding live_capture[] = {
        {"start_pvt", &start_pvt}, {"stop_pvt", &stop_pvt}, {"save_pvt_to_file", &save_pvt_to_file}};
    for (const Binding& binding : live_capture) {
        if (auto* button = window.findChild<QPushButton*>(QLatin1String(binding.name))) {
            QObject::connect(button, &QPushButton::clicked, &window,
                             [operation = binding.operation] { operation(); });
        }
    }
    follow_live_capture(window);
}

} // namespace orvenil
