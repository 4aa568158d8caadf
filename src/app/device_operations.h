#pragma once

#include <span>
#include <vector>

namespace orvenil {

// What pressing a device button does with the converter, which decides when the button may be pressed.
enum class ConverterUse {
    // Starts none ("Стоп PVT", "Сохранить"): always usable.
    none,
    // Starts the live capture's converter and returns at once ("Старт PVT").
    live_capture,
    // Runs the converter to its end while the window waits (the transfers and the questions to the unit).
    one_run,
};

// Where a device tab stands among the window's tabs: the sonar analysis and the route editor stand between
// the two groups.
enum class TabGroup { before_panels, after_panels };

// One device button: the label of the tab it stands on, its caption, its object name (by which tests find
// it), its colour role, the operation a click runs and what that does with the converter.
struct DeviceOperation {
    const char* tab;
    TabGroup group;
    const char* caption;
    const char* object_name;
    const char* role;
    void (*run)();
    ConverterUse converter;
};

// Every device button of the window: the tabs in their order and the buttons of a tab from left to right.
std::span<const DeviceOperation> device_operations();

// The buttons of one device tab, in order.
struct DeviceTab {
    const char* label;
    std::span<const DeviceOperation> operations;
};

// The device tabs of the group in their order.
std::vector<DeviceTab> device_tabs(TabGroup group);

} // namespace orvenil
