// A broken invariant: abort, or keep the input in the findings folder and end the run.

#include "invariant_failure.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string_view>

namespace orvenil::fuzz {

namespace {

// Inputs kept per kind of fault: enough to compare, few enough not to flood the folder.
constexpr int kept_per_kind = 3;

std::span<const std::uint8_t> current_input;

// The kind of a fault: its message without the numbers, as a file name ("an-isobath-point-s-latitude").
std::string kind_of(const std::string& what) {
    std::string kind;
    for (char c : what.substr(0, what.find('\n'))) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isdigit(byte) || kind.size() >= 60) {
            break;
        }
        const char kept = std::isalpha(byte) ? static_cast<char>(std::tolower(byte)) : '-';
        if (kept != '-' || (!kind.empty() && kind.back() != '-')) {
            kind += kept;
        }
    }
    while (!kind.empty() && kind.back() == '-') {
        kind.pop_back();
    }
    return kind.empty() ? "fault" : kind;
}

void keep_input(const std::filesystem::path& folder, const std::string& what) {
    static std::map<std::string, int> kept;
    const std::string kind = kind_of(what);
    if (kept[kind]++ >= kept_per_kind) {
        return;
    }
    std::fprintf(stderr, "\n*** invariant broken (input kept in %s): %s\n", folder.string().c_str(),
                 what.c_str());
    const std::string_view bytes(reinterpret_cast<const char*>(current_input.data()), current_input.size());
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string_view>{}(bytes));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (kind + "-" + hash), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

CurrentInput::CurrentInput(std::span<const std::uint8_t> input) {
    current_input = input;
}

CurrentInput::~CurrentInput() {
    current_input = {};
}

void invariant_failed(const std::string& what) {
    if (const char* folder = std::getenv("ORVENIL_FUZZ_FINDINGS"); folder != nullptr && *folder != '\0') {
        keep_input(folder, what);
        throw InvariantBroken{};
    }
    std::fprintf(stderr, "\n*** invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace orvenil::fuzz
