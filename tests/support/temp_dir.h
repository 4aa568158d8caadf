/*
 * Google Test fixture base whose SetUp builds a path from the running test's name and a random
 * number, and whose TearDown deletes that directory with its contents.
 */
#pragma once

// A fresh directory per test under the system's temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace orvenil::testing {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("orvenil_" + std::string(info->name()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The overload taking an error code reports a failed removal without throwing, so
        // leftovers do not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
};

} // namespace orvenil::testing
