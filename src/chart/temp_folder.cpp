/*
 * Ties a folder on disk to an object's lifetime: the constructor either creates it and stores its
 * path or throws, in which case the destructor never runs.
 */
#include "chart/temp_folder.h"

#include "gpx/file_io.h"
#include "gpx/path_text.h"

#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <cstdlib>
#endif

namespace orvenil {

TempFolder::TempFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        throw FileError("Нет временной папки: " + error.message());
    }
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("orvenil-chart-" + std::to_string(random()));
        // An existing name gives false, not a folder to share, so another number is tried.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw FileError("Не удалось создать временную папку в " + path_utf8(base));
#else
    std::string name = (base / "orvenil-chart-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so name holds the real path afterwards.
    if (mkdtemp(name.data()) == nullptr) {
        throw FileError("Не удалось создать временную папку в " + path_utf8(base));
    }
    path_ = name;
#endif
}

TempFolder::~TempFolder() {
    // Removal errors are dropped, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace orvenil
