#include "gpx/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orvenil {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / ("orvenil_file_io_" + std::string(info->name()) + "_" +
                                               std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string every_byte_value() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST_F(FileIoTest, ReadsBytesExactly) {
    const std::string bytes = every_byte_value() + "\r\n\r" + std::string(3 << 20, 'x');
    put(folder_ / "a.gpx", bytes);
    EXPECT_EQ(read_file_bytes(folder_ / "a.gpx"), bytes);
    put(folder_ / "empty.gpx", "");
    EXPECT_EQ(read_file_bytes(folder_ / "empty.gpx"), "");
}

TEST_F(FileIoTest, ReadFailureNamesTheFileAndTheReason) {
    const fs::path missing = folder_ / "x.gpx";
    try {
        read_file_bytes(missing);
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Не удалось открыть файл «" + missing.string() +
                                                 "»: " + std::generic_category().message(ENOENT));
    }
    try {
        read_file_bytes(folder_);
        ADD_FAILURE() << "no FileError for a folder";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("«" + folder_.string() + "»: "), std::string::npos)
            << error.what();
    }
}

TEST(LineBreaks, FollowThePlatform) {
#ifdef _WIN32
    EXPECT_EQ(to_platform_line_breaks("a\nb\n\n"), "a\r\nb\r\n\r\n");
#else
    EXPECT_EQ(to_platform_line_breaks("a\nb\n\n"), "a\nb\n\n");
#endif
    EXPECT_EQ(to_platform_line_breaks(""), "");
}

TEST_F(FileIoTest, ReplacesTheTargetOnlyOnCommit) {
    const fs::path target = folder_ / "table.csv";
    put(target, "old");
    const std::string bytes = every_byte_value() + std::string(3 << 20, 'y'); // beyond the write buffer
    {
        AtomicFileWriter writer(target);
        writer.write(bytes.substr(0, 1000));
        writer.write(bytes.substr(1000));
        EXPECT_EQ(get(target), "old");
        EXPECT_EQ(names_in(folder_).size(), 2u);
        writer.commit();
        EXPECT_THROW(writer.write("more"), FileError);
    }
    EXPECT_EQ(get(target), bytes);
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"table.csv"});
}

TEST_F(FileIoTest, AnExceptionBeforeCommitLeavesTheOldFile) {
    const fs::path target = folder_ / "table.csv";
    put(target, "old");
    try {
        AtomicFileWriter writer(target);
        writer.write("half of the new");
        throw std::runtime_error("cancelled");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(get(target), "old");
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"table.csv"});
}

TEST_F(FileIoTest, FailuresThrowAndLeaveNoTemporary) {
    const fs::path in_missing_folder = folder_ / "missing" / "table.csv";
    try {
        write_file_atomically(in_missing_folder, "x");
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("«" + in_missing_folder.string() + "»"), std::string::npos)
            << error.what();
    }

    // The rename fails at commit: a non-empty folder stands where the file should go.
    const fs::path occupied = folder_ / "occupied";
    fs::create_directories(occupied / "inside");
    AtomicFileWriter writer(occupied);
    writer.write("x");
    EXPECT_THROW(writer.commit(), FileError);
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"occupied"});
    EXPECT_THROW(writer.commit(), FileError);
}

TEST_F(FileIoTest, WritesANewFileWhole) {
    const fs::path target = folder_ / "new.gpx";
    write_file_atomically(target, every_byte_value());
    EXPECT_EQ(get(target), every_byte_value());
    write_file_atomically(target, "");
    EXPECT_EQ(get(target), "");
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"new.gpx"});
}

#ifndef _WIN32
mode_t permissions_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(FileIoTest, NewFilesGetOrdinaryPermissionsAndOldOnesKeepTheirs) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = folder_ / "fresh.csv";
    write_file_atomically(fresh, "x");
    EXPECT_EQ(permissions_of(fresh), 0666u & ~mask);

    const fs::path kept = folder_ / "kept.csv";
    put(kept, "old");
    fs::permissions(kept, fs::perms(0640));
    write_file_atomically(kept, "new");
    EXPECT_EQ(permissions_of(kept), 0640u);
}
#endif

} // namespace
} // namespace orvenil
