#pragma once

#include "app/device_operations.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QPushButton;

namespace orvenil {

// Makes the window's device buttons, each bound to its operation as it is made. While a one-run operation
// runs, every button that would start the converter (the one-run ones and "Старт PVT") is disabled, so
// clicks made meanwhile are not queued as further runs; each gets back the state it had. While a live
// capture's converter is alive the one-run buttons are disabled likewise, so that one converter at a time
// holds the port; "Стоп PVT" and "Сохранить" stay usable.
class DeviceButtons : public QObject {
public:
    // Follows the live capture from now on, in place of any DeviceButtons made before.
    explicit DeviceButtons(QObject* parent);

    // A new button for the operation, bound to it; the page that lays it out becomes its parent.
    QPushButton* make(const DeviceOperation& operation);

    struct Made {
        QPointer<QPushButton> button;
        ConverterUse converter;
    };

private:
    void run_one(void (*operation)());
    void follow_live_capture();

    QList<Made> made_;
};

} // namespace orvenil
