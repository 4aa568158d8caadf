/*
 * Splits a PATH value into its absolute folders, scans that list once for each name wanted, and
 * turns the hits into a command to start. find_mkgmap_on_path only fetches the variable in the
 * platform's own character type and hands it to find_mkgmap. Nothing is started here: a file
 * qualifies by its type and, outside Windows, by its execute permission.
 */
#include "chart/mkgmap_locator.h"

#include "gpx/path_text.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvenil {
namespace {

#ifdef _WIN32
constexpr wchar_t separator = L';';
const std::filesystem::path mkgmap_name; // Windows has no mkgmap program of its own
const std::filesystem::path java_name = L"java.exe";
#else
constexpr char separator = ':';
const std::filesystem::path mkgmap_name = "mkgmap";
const std::filesystem::path java_name = "java";
#endif
const std::filesystem::path jar_name = "mkgmap.jar";

bool is_file(const std::filesystem::path& path) {
    // The error_code overload answers false for a folder that is missing or unreadable instead of
    // throwing, so one stale PATH entry does not end the search.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool is_program(const std::filesystem::path& path) {
#ifdef _WIN32
    return is_file(path);
#else
    // Folders can pass X_OK too, hence the file test first.
    return is_file(path) && access(path.c_str(), X_OK) == 0;
#endif
}

std::vector<std::filesystem::path> absolute_folders(const std::filesystem::path::string_type& search_path) {
    std::vector<std::filesystem::path> folders;
    std::size_t start = 0;
    // "<=" still admits an empty last piece; "/a:/b" gives pieces at 0 and 3, then start becomes
    // 6, past the size of 5, and the loop ends.
    while (start <= search_path.size()) {
        std::size_t end = search_path.find(separator, start);
        if (end == std::filesystem::path::string_type::npos) {
            end = search_path.size();
        }
        std::filesystem::path folder(search_path.substr(start, end - start));
        if (!folder.empty() && folder.is_absolute()) {
            folders.push_back(std::move(folder));
        }
        start = end + 1;
    }
    return folders;
}

std::optional<std::filesystem::path> first_in(const std::vector<std::filesystem::path>& folders,
                                              const std::filesystem::path& name, bool program) {
    // The empty mkgmap_name of Windows stops here, which sends find_mkgmap straight on to Java.
    if (name.empty()) {
        return std::nullopt;
    }
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path candidate = folder / name;
        if (program ? is_program(candidate) : is_file(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<MkgmapCommand> find_mkgmap(const std::filesystem::path::string_type& search_path) {
    const std::vector<std::filesystem::path> folders = absolute_folders(search_path);
    if (auto mkgmap = first_in(folders, mkgmap_name, true)) {
        return MkgmapCommand{*mkgmap, {}};
    }
    const auto java = first_in(folders, java_name, true);
    const auto jar = first_in(folders, jar_name, false);
    // Java and the jar may come from different folders, but one without the other is no command.
    if (java && jar) {
        return MkgmapCommand{*java, {"-jar", path_utf8(*jar)}};
    }
    return std::nullopt;
}

std::optional<MkgmapCommand> find_mkgmap_on_path() {
#ifdef _WIN32
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring value(length, L'\0');
    // The first call counts the terminating null, the second does not: for a PATH of 4 characters
    // they return 5 and 4, and the resize drops the extra one. An unset PATH leaves the value
    // empty, so nothing is found.
    if (length > 0) {
        value.resize(GetEnvironmentVariableW(L"PATH", value.data(), length));
    }
    return find_mkgmap(value);
#else
    const char* value = std::getenv("PATH");
    return find_mkgmap(value ? value : "");
#endif
}

} // namespace orvenil
