#pragma once

// Byte-exact comparison with the files under tests/data/golden/. With ORVENIL_REGENERATE_GOLDEN=1 in the
// environment the comparison rewrites the golden file instead; review the diff before keeping it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace orvenil::testing {

inline std::filesystem::path golden_path(std::string_view name) {
    return std::filesystem::path(ORVENIL_TEST_DATA_DIR) / "golden" / std::filesystem::path(name);
}

inline std::string read_binary(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool regenerating_golden() {
    const char* flag = std::getenv("ORVENIL_REGENERATE_GOLDEN");
    return flag != nullptr && std::string_view(flag) == "1";
}

inline void expect_matches_golden(const std::string& actual, std::string_view name) {
    const std::filesystem::path path = golden_path(name);
    if (regenerating_golden()) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
    EXPECT_EQ(read_binary(path), actual) << "differs from " << path;
}

} // namespace orvenil::testing
