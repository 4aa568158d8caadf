#pragma once

// The outputs no writer may write, made in a folder of their own, so that every writer's tests try the same
// ones: a folder, a file in a missing folder, a read-only file and, on POSIX systems, a FIFO, a device, a
// link to a folder and links in a loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orvenil::testing {

struct UnwritableTarget {
    std::string what;
    std::filesystem::path path;
    // Why saving refuses it before reading or writing anything: the text after "«path»: ". Empty for the file
    // in a missing folder, which only the attempt to create it finds unwritable, with the system's reason.
    std::string refusal;

    bool refused_before_writing() const { return !refusal.empty(); }
    std::string refusal_message() const {
        return "Не удалось записать файл «" + path.string() + "»: " + refusal;
    }
};

class UnwritableTargets {
public:
    // Makes the targets in `folder`, which is created.
    explicit UnwritableTargets(std::filesystem::path folder) : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_ / "folder" / "inside");
        std::ofstream(read_only(), std::ios::binary) << read_only_content;
        fs::permissions(read_only(), read_only_permissions);
        targets_ = {
            {"a folder", folder_ / "folder", "это папка, а не файл"},
            {"a file in a missing folder", folder_ / "missing" / "out.csv", ""},
            {"a read-only file", read_only(), "файл доступен только для чтения"},
        };
#ifndef _WIN32
        if (::mkfifo((folder_ / "fifo").c_str(), 0644) != 0) {
            ADD_FAILURE() << "no FIFO made";
        }
        fs::create_symlink("folder", folder_ / "link-to-folder");
        fs::create_symlink("loop-b", folder_ / "loop-a");
        fs::create_symlink("loop-a", folder_ / "loop-b");
        targets_.push_back(
            {"a FIFO (opening it would wait for a reader)", folder_ / "fifo", "это не обычный файл"});
        targets_.push_back({"a device", "/dev/null", "это не обычный файл"});
        targets_.push_back({"a link to a folder", folder_ / "link-to-folder", "это папка, а не файл"});
        targets_.push_back({"links in a loop", folder_ / "loop-a",
                            std::make_error_code(std::errc::too_many_symbolic_link_levels).message()});
#endif
        made_ = listing();
    }

    const std::vector<UnwritableTarget>& all() const { return targets_; }

    // A failed write left them as they were made: no new or removed name (no temporary file left behind), the
    // read-only file's bytes and permissions unchanged.
    void expect_untouched() const {
        EXPECT_EQ(listing(), made_);
        std::ifstream file(read_only(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), read_only_content);
        EXPECT_EQ(std::filesystem::status(read_only()).permissions(), read_only_permissions);
    }

private:
    static constexpr const char* read_only_content = "old";
    static constexpr std::filesystem::perms read_only_permissions = std::filesystem::perms(0444);

    std::filesystem::path read_only() const { return folder_ / "read-only.csv"; }

    std::set<std::filesystem::path> listing() const {
        std::set<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            names.insert(entry.path().lexically_relative(folder_));
        }
        return names;
    }

    std::filesystem::path folder_;
    std::vector<UnwritableTarget> targets_;
    std::set<std::filesystem::path> made_;
};

} // namespace orvenil::testing
