#include "gpx/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orvenil {
namespace {

// Built from UTF-8 code units, so on Windows the path holds real UTF-16 and the test shows the way back.
std::filesystem::path utf8_path(const std::u8string& text) {
    return std::filesystem::path(text);
}

TEST(PathText, GivesUtf8TextOfWholePathsAndBaseNames) {
    const std::filesystem::path path = utf8_path(u8"рыбалка") / utf8_path(u8"Озеро 1.gpx");
    EXPECT_EQ(base_name_utf8(path), "Озеро 1.gpx");
    EXPECT_EQ(path_utf8(path),
              "рыбалка" + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)) +
                  "Озеро 1.gpx");
    EXPECT_EQ(base_name_utf8(utf8_path(u8"Озеро.gpx")), "Озеро.gpx");
    EXPECT_EQ(base_name_utf8(""), "");
}

} // namespace
} // namespace orvenil
