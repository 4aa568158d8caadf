/*
 * Keeps one static table of the device buttons and cuts it into tabs on request. A tab is a run of
 * neighbouring rows with the same label, so the order of the rows fixes the order of the tabs and
 * of the buttons on each. The tabs handed out are views into the table, which lives as long as the
 * program.
 */
#include "app/device_operations.h"

#include "device/device_queries.h"
#include "device/pvt_capture.h"
#include "device/transfers.h"

#include <cstring>

namespace orvenil {
namespace {

constexpr auto before = TabGroup::before_panels;
constexpr auto after = TabGroup::after_panels;

// Rows of one tab must stay together: a label that came back further down would open a second tab.
const DeviceOperation operations[] = {
    {"PVT", before, "Старт PVT", "start_pvt", "success", &start_pvt, ConverterUse::live_capture},
    {"PVT", before, "Стоп PVT", "stop_pvt", "danger", &stop_pvt, ConverterUse::none},
    {"PVT", before, "Сохранить", "save_pvt_to_file", "primary", &save_pvt_to_file, ConverterUse::none},
    {"Выгрузка точек", before, "Выгрузить точки (GPX)", "get_waypoints", "primary", &get_waypoints,
     ConverterUse::one_run},
    {"Выгрузка трека", before, "Выгрузить трек", "get_tracks", "primary", &get_tracks, ConverterUse::one_run},
    {"Загрузка пути", before, "Загрузить путь", "put_routes", "primary", &put_routes, ConverterUse::one_run},
    {"Загрузка точек", before, "Загрузить точки", "put_waypoints", "primary", &put_waypoints,
     ConverterUse::one_run},
    {"Информация", before, "Получить информацию", "info_file", "primary", &info_file, ConverterUse::one_run},
    {"ID устройства", after, "Получить ID", "id_info", "primary", &id_info, ConverterUse::one_run},
    {"Координаты", after, "Получить координаты", "get_position", "primary", &get_position,
     ConverterUse::one_run},
};

} // namespace

std::span<const DeviceOperation> device_operations() {
    return operations;
}

std::vector<DeviceTab> device_tabs(TabGroup group) {
    std::vector<DeviceTab> tabs;
    const std::span<const DeviceOperation> all = device_operations();
    for (std::size_t first = 0; first < all.size();) {
        std::size_t end = first + 1;
        // Compared by content, since equal literals need not share an address. The three "PVT"
        // rows move end from 1 to 3, and the next run starts at 3.
        while (end < all.size() && std::strcmp(all[end].tab, all[first].tab) == 0) {
            ++end;
        }
        // The first row decides the group for its whole run.
        if (all[first].group == group) {
            tabs.push_back({all[first].tab, all.subspan(first, end - first)});
        }
        first = end;
    }
    return tabs;
}

} // namespace orvenil
