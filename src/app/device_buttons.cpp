#include "app/device_buttons.h"

#include "device/pvt_capture.h"

#include <QPushButton>

#include <memory>
#include <optional>

namespace orvenil {

namespace {

// Disables the enabled buttons that start the converter for its lifetime, then enables them again: the
// one-run ones, and with `with_capture_start` "Старт PVT" too.
class ConverterButtonsLock {
public:
    ConverterButtonsLock(const QList<DeviceButtons::Made>& buttons, bool with_capture_start) {
        for (const DeviceButtons::Made& made : buttons) {
            const bool starts_converter =
                made.converter == ConverterUse::one_run ||
                (with_capture_start && made.converter == ConverterUse::live_capture);
            if (starts_converter && !made.button.isNull() && made.button->isEnabled()) {
                made.button->setEnabled(false);
                disabled_ << made.button;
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

} // namespace

DeviceButtons::DeviceButtons(QObject* parent) : QObject(parent) {
    follow_live_capture();
}

QPushButton* DeviceButtons::make(const DeviceOperation& operation) {
    auto* button = new QPushButton(QString::fromUtf8(operation.caption));
    button->setObjectName(QString::fromLatin1(operation.object_name));
    button->setProperty("role", QString::fromLatin1(operation.role));
    button->setCursor(Qt::PointingHandCursor);
    made_.append({button, operation.converter});
    if (operation.converter == ConverterUse::one_run) {
        connect(button, &QPushButton::clicked, this, [this, run = operation.run] { run_one(run); });
    } else {
        // Live capture runs in the background: its buttons return at once and lock nothing.
        connect(button, &QPushButton::clicked, this, [run = operation.run] { run(); });
    }
    return button;
}

void DeviceButtons::run_one(void (*operation)()) {
    const ConverterButtonsLock lock(made_, true);
    operation();
}

// While a capture's converter is alive (after "Стоп PVT" too, until it has ended) the one-run operations
// wait: a second converter on the same port would garble both. "Старт PVT" stays, as it never runs two.
void DeviceButtons::follow_live_capture() {
    auto lock = std::make_shared<std::optional<ConverterButtonsLock>>();
    watch_pvt_converter([self = QPointer<DeviceButtons>(this), lock] {
        if (self.isNull() || !pvt_converter_alive()) {
            lock->reset();
        } else if (!lock->has_value()) {
            lock->emplace(self->made_, false);
        }
    });
}

} // namespace orvenil
