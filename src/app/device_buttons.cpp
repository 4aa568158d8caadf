#include "app/device_buttons.h"

#include "device/device_queries.h"
#include "device/pvt_capture.h"
#include "device/transfers.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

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

// Disables the enabled buttons that start the converter for its lifetime, then enables them again.
class ConverterButtonsLock {
public:
    explicit ConverterButtonsLock(QWidget& window) {
        QStringList names{QString::fromLatin1(live_capture_start)};
        for (const Binding& binding : bindings)
            names << QString::fromLatin1(binding.name);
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
            if (!button.isNull())
                button->setEnabled(true);
        }
    }
    ConverterButtonsLock(const ConverterButtonsLock&) = delete;
    ConverterButtonsLock& operator=(const ConverterButtonsLock&) = delete;

private:
    QList<QPointer<QPushButton>> disabled_;
};

} // namespace

void connect_device_buttons(QWidget& window) {
    for (const Binding& binding : bindings) {
        if (auto* button = window.findChild<QPushButton*>(QLatin1String(binding.name))) {
            QObject::connect(button, &QPushButton::clicked, &window,
                             [&window, operation = binding.operation] {
                                 const ConverterButtonsLock lock(window);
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
}

} // namespace orvenil
