#include "cli/contours_module.h"

#include "cli/command_exit.h"
#include "gpx/path_text.h"

#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvenil {
namespace {

// The module is looked for beside this program only, never on a search path, so that no other file of that
// name can run in its place. Nothing when the folder is unknown: a name without a folder would make the
// loader search its path after all.
std::optional<std::filesystem::path> program_folder() {
    std::filesystem::path program;
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < name.size()) {
            name.resize(length);
            program = name;
            break;
        }
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
#endif
    if (!program.is_absolute() || !program.has_parent_path()) {
        return std::nullopt;
    }
    return program.parent_path();
}

std::string load_failure(const std::filesystem::path& module, const std::string& reason) {
    return "orvenil-convert: the contours command could not load " + path_utf8(module) + ": " + reason;
}

} // namespace

int run_contours_module(const std::vector<std::filesystem::path>& args) {
    const std::optional<std::filesystem::path> folder = program_folder();
    if (!folder) {
        return fail(
            load_failure(ORVENIL_CONTOURS_MODULE,
                         "the program's own folder is unknown, and the module is looked for nowhere else"));
    }
    const std::filesystem::path module = *folder / ORVENIL_CONTOURS_MODULE;
#ifdef _WIN32
    HMODULE library = LoadLibraryExW(module.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        return fail(load_failure(module, "error " + std::to_string(GetLastError())));
    }
    auto* command = reinterpret_cast<ContoursCommand*>(GetProcAddress(library, ORVENIL_CONTOURS_ENTRY));
#else
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return fail(load_failure(module, dlerror()));
    }
    auto* command = reinterpret_cast<ContoursCommand*>(dlsym(library, ORVENIL_CONTOURS_ENTRY));
#endif
    if (command == nullptr) {
        return fail(load_failure(module, "it has no " ORVENIL_CONTOURS_ENTRY));
    }
    // The module stays loaded until the program ends: the map library tears itself down at exit.
    return command(args);
}

} // namespace orvenil
