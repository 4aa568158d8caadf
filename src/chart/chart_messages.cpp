/*
 * Words the outcomes of making a map for the unit with mkgmap: refused input, a failed run,
 * cancellation and success. Each function puts its arguments, if it has any, into fixed sentences
 * and returns a new string; it neither checks them nor touches the files named.
 */
#include "chart/chart_messages.h"

namespace orvenil {
namespace {

// The leading space is needed because this is appended straight after a full stop.
const std::string separate_file_offer = " Сохраните изобаты отдельным файлом карты.";

std::string quoted(const std::string& file) {
    return "«" + file + "»";
}

} // namespace

std::string mkgmap_missing_text() {
    return "Не найдена программа mkgmap, которая делает карты для прибора. Установите её: в Debian и Ubuntu "
           "пакет mkgmap (sudo apt-get install mkgmap); в Windows — Java и файл mkgmap.jar в папке из PATH.";
}

std::string chart_empty_file_text(const std::string& file) {
    return "Файл " + quoted(file) + " пуст: в нём нет карты прибора.";
}

std::string chart_not_img_text(const std::string& file) {
    return "Файл " + quoted(file) + " — не карта Garmin (IMG).";
}

std::string chart_no_map_list_text(const std::string& file) {
    return "В файле " + quoted(file) + " нет списка карт (MPS): это не gmapsupp.img прибора." +
           separate_file_offer;
}

std::string chart_address_index_text(const std::string& file) {
    return "В карте " + quoted(file) +
           " есть адресный указатель (MDR): mkgmap молча выбросил бы такую карту при объединении." +
           separate_file_offer;
}

// Names two ways out, the unmerged original or a separate file, so the shared offer is not
// appended here.
std::string chart_already_ours_text(const std::string& file) {
    return "В карте " + quoted(file) +
           " уже есть карта глубин Orvenil. Объединяйте с исходным gmapsupp.img прибора, сохранённым до "
           "первой записи изобат, или сохраните изобаты отдельным файлом карты.";
}

std::string chart_locked_text(const std::string& file) {
    return "Карта " + quoted(file) + " заблокирована ключом: при объединении ключ был бы потерян." +
           separate_file_offer;
}

std::string chart_same_file_text() {
    return "Выбранная карта прибора не перезаписывается: выберите для результата другое имя.";
}

// Like the texts for a killed, timed out or lossy run, this states that no file was written, so it
// suits only a caller that has left the target unwritten. Empty details add no line break;
// otherwise they start on a second line.
std::string chart_mkgmap_failed_text(const std::string& details) {
    return "mkgmap не смог сделать карту; файл не записан." + (details.empty() ? "" : "\n" + details);
}

std::string chart_mkgmap_killed_text() {
    return "mkgmap прерван, не закончив работу; файл не записан.";
}

// The number is printed as given: 120 reads "за 120 с".
std::string chart_mkgmap_timeout_text(long long seconds) {
    return "mkgmap не закончил работу за " + std::to_string(seconds) + " с и остановлен; файл не записан.";
}

// The names go in unquoted and unseparated, so the caller joins them beforehand.
std::string chart_maps_lost_text(const std::string& maps) {
    return "mkgmap потерял при объединении карты " + maps + "; файл не записан.";
}

std::string chart_cancelled_text() {
    return "Карта для прибора не сделана: отменено.";
}

// The count stands after a colon, so the noun need not agree with it, be it 1 or 5.
std::string chart_saved_text(const std::string& file, std::size_t maps) {
    return "Карта для прибора записана в " + file + " (карт в файле: " + std::to_string(maps) + ")";
}

} // namespace orvenil
