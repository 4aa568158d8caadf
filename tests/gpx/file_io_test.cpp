/*
 * Checks reading a file whole and replacing one atomically. AtomicFileWriter collects data in a
 * temporary next to the target and puts it in place on commit; without a successful commit the old
 * file stays and the temporary goes. Failures arrive as FileError with a message naming the path.
 * The fixture gives each test a folder of its own, and the helpers use plain streams, so results
 * are not judged by the code under test.
 */
#include "gpx/file_io.h"
#include "support/unwritable_targets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orvenil {
namespace {

namespace fs = std::filesystem;

// Owns a temporary folder for the length of one test; whatever the test leaves there is deleted
// with it.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name makes a leftover folder easy to trace, and the random number keeps
        // parallel or repeated runs apart.
        folder_ = fs::temp_directory_path() / ("orvenil_file_io_" + std::string(info->name()) + "_" +
                                               std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The stream is a temporary object, so the file is flushed and closed before the function returns.
// Binary mode keeps Windows from altering line breaks.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as "", just like an empty one, so tests that expect "" also check names_in
// or that the read does not throw.
std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set makes comparisons independent of the order in which the system lists entries. Only direct
// children are listed.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Includes NUL, CR, LF and bytes that are not valid UTF-8, so any text conversion on the way shows
// up. The counter is an int because a char could not reach 256 and the loop would not end.
std::string every_byte_value() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

TEST_F(FileIoTest, ReadsBytesExactly) {
    // The 3 MiB tail (3 << 20 is 3145728 bytes) makes sure that data read in several pieces is
    // joined without loss.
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
        // Without this line a call that fails to throw would pass the test silently.
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Не удалось открыть файл «" + missing.string() +
                                                 "»: " + std::generic_category().message(ENOENT));
    }
    try {
        read_file_bytes(folder_);
        ADD_FAILURE() << "no FileError for a folder";
    } catch (const FileError& error) {
        // Only the quoted path is checked for a folder, since the reason can differ between
        // platforms.
        EXPECT_NE(std::string(error.what()).find("«" + folder_.string() + "»: "), std::string::npos)
            << error.what();
    }
}

#ifndef _WIN32
// The first block device the system shows, or nothing on a machine that shows none.
std::optional<fs::path> some_block_device() {
    // With an error code, a /dev that cannot be opened gives an empty loop and thus nullopt, not
    // an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        if (entry.is_block_file(error)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

// Devices and folders are refused without being read, with a message that names them.
TEST_F(FileIoTest, InputsThatAreNoFilesAreRefused) {
    // The link is judged by what it leads to, but the message names the link, as that is the path
    // the user gave. Reading /dev/zero would not end, so the refusal has to come before any read.
    fs::create_symlink("/dev/zero", folder_ / "zero.gpx");
    std::vector<std::pair<fs::path, std::string>> cases = {
        {folder_, std::make_error_code(std::errc::is_a_directory).message()},
        {"/dev/zero", "это устройство, а не файл"},
        {"/dev/null", "это устройство, а не файл"},
        {folder_ / "zero.gpx", "это устройство, а не файл"},
    };
    // The block device case is added only where the machine shows one, so the test does not depend
    // on the hardware.
    if (const auto device = some_block_device()) {
        cases.emplace_back(*device, "это устройство, а не файл");
    }
    for (const auto& [input, reason] : cases) {
        SCOPED_TRACE(input.string());
        try {
            read_file_bytes(input);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Не удалось открыть файл «" + input.string() + "»: " + reason);
        }
    }
}

// A FIFO is read whole up to the bound; beyond it the read stops with a message that says why.
TEST_F(FileIoTest, AFifoIsReadUpToABound) {
    const fs::path fifo = folder_ / "fifo.gpx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader leaves a FIFO that gives too much: its writer must not die of SIGPIPE.
    const auto old_pipe_action = std::signal(SIGPIPE, SIG_IGN);
    const auto read_while_writing = [&](const std::string& bytes, std::uintmax_t bound) {
        // Opening a FIFO for writing waits until someone opens it for reading, so the writer needs
        // its own thread.
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
        std::string read;
        std::string failure;
        try {
            read = read_file_bytes(fifo, bound);
        } catch (const FileError& error) {
            failure = error.what();
        }
        // The thread uses `bytes` and `fifo` by reference and must end before the lambda returns.
        // Joining after the catch covers the failing read as well; destroying a joinable thread
        // would terminate the program.
        writer.join();
        return std::make_pair(read, failure);
    };
    // Large enough that the writer is normally still busy when the reader gives up, as a pipe
    // buffers far less.
    const std::string bytes = every_byte_value() + std::string(300000, 'x');

    // The bound is inclusive: all 300256 bytes pass with a bound of 300256, and with 300255 the
    // read fails and returns nothing.
    EXPECT_EQ(read_while_writing(bytes, bytes.size()), std::make_pair(bytes, std::string()));
    const auto [read, failure] = read_while_writing(bytes, bytes.size() - 1);
    EXPECT_EQ(read, "");
    // rfind from position 0 tests for a prefix, which leaves the amount that follows in the
    // message open.
    EXPECT_EQ(failure.rfind("Не удалось прочитать файл «" + fifo.string() + "»: из канала пришло больше ", 0),
              0u)
        << failure;
    EXPECT_NE(failure.find("больше программа из канала не читает"), std::string::npos) << failure;
    // Signal actions belong to the whole process, so the old one is put back for the tests that
    // follow.
    std::signal(SIGPIPE, old_pipe_action);
}
#endif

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
        // The inner block makes the destructor run before the final checks: after a commit it must
        // leave the new file alone.
        AtomicFileWriter writer(target);
        writer.write(bytes.substr(0, 1000));
        writer.write(bytes.substr(1000));
        EXPECT_EQ(get(target), "old");
        // The two names are the target and the temporary beside it.
        EXPECT_EQ(names_in(folder_).size(), 2u);
        writer.commit();
        // A write after commit has nowhere to go and must be reported, not dropped.
        EXPECT_THROW(writer.write("more"), FileError);
    }
    EXPECT_EQ(get(target), bytes);
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"table.csv"});
}

TEST_F(FileIoTest, AnExceptionBeforeCommitLeavesTheOldFile) {
    const fs::path target = folder_ / "table.csv";
    put(target, "old");
    try {
        // Unwinding destroys the writer before the catch block is entered, and its destructor
        // removes the temporary since commit was not reached.
        AtomicFileWriter writer(target);
        writer.write("half of the new");
        throw std::runtime_error("cancelled");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(get(target), "old");
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"table.csv"});
}

TEST_F(FileIoTest, FailuresThrowAndLeaveNoTemporary) {
    const orvenil::testing::UnwritableTargets targets(folder_ / "targets");
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        try {
            write_file_atomically(target.path, "x");
            ADD_FAILURE() << target.what << ": no FileError";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("«" + target.path.string() + "»"), std::string::npos)
                << error.what();
        }
    }
    // Failed attempts must also leave the targets themselves as they were.
    targets.expect_untouched();

    // The rename fails at commit: a folder took the file's place after the writer was made.
    const fs::path occupied = folder_ / "occupied";
    // The path is still free at this point, so the writer's own check of the target passes and the
    // failure is held back until commit.
    AtomicFileWriter writer(occupied);
    writer.write("x");
    fs::create_directories(occupied / "inside");
    EXPECT_THROW(writer.commit(), FileError);
    // The writer is still alive here, so the failed commit itself has removed the temporary, not
    // the destructor.
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"occupied", "targets"}));
    // A second commit must fail as well; returning quietly would look like a successful save.
    EXPECT_THROW(writer.commit(), FileError);
}

// What saving cannot replace as a file is refused with the reason, before anything is written, and left as it
// was: the check alone and the writer refuse alike.
TEST_F(FileIoTest, RefusesOutputsThatAreNoWritableFiles) {
    const orvenil::testing::UnwritableTargets targets(folder_ / "targets");
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        // Targets that fail only once writing has begun are covered by the test above.
        if (!target.refused_before_writing()) {
            continue;
        }
        // Either way must give the same message, so a caller can check a path early and report
        // what the save would say.
        for (const bool by_writer : {false, true}) {
            try {
                if (by_writer) {
                    AtomicFileWriter writer(target.path);
                } else {
                    check_output_path(target.path);
                }
                ADD_FAILURE() << target.what << ": not refused";
            } catch (const FileError& error) {
                EXPECT_EQ(std::string(error.what()), target.refusal_message()) << target.what;
            }
        }
    }
    targets.expect_untouched();
    // A file that does not exist yet is a valid output when its folder does.
    EXPECT_NO_THROW(check_output_path(folder_ / "new.csv"));
}

TEST_F(FileIoTest, WritesANewFileWhole) {
    const fs::path target = folder_ / "new.gpx";
    write_file_atomically(target, every_byte_value());
    EXPECT_EQ(get(target), every_byte_value());
    // Empty content still replaces the file; it must not be taken for nothing to do.
    write_file_atomically(target, "");
    EXPECT_EQ(get(target), "");
    EXPECT_EQ(names_in(folder_), std::set<std::string>{"new.gpx"});
}

#ifndef _WIN32
// The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid and
// sticky. stat follows links, so a link reports the permissions of its target.
mode_t permissions_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(FileIoTest, NewFilesGetOrdinaryPermissionsAndOldOnesKeepTheirs) {
    // umask can only be read by setting it, so a value is set for a moment and the old one put
    // back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = folder_ / "fresh.csv";
    write_file_atomically(fresh, "x");
    // With a mask of 022 this is 0666 & ~022 = 0644.
    EXPECT_EQ(permissions_of(fresh), 0666u & ~mask);

    const fs::path kept = folder_ / "kept.csv";
    put(kept, "old");
    // 0640 differs from the 0644 that a new file gets under the common mask 022, so keeping the
    // old permissions can be told from creating a file afresh.
    fs::permissions(kept, fs::perms(0640));
    write_file_atomically(kept, "new");
    EXPECT_EQ(permissions_of(kept), 0640u);
}

// A link is written through: the file it leads to is replaced (keeping its permissions) and the link stays.
TEST_F(FileIoTest, WritesThroughSymbolicLinks) {
    fs::create_directories(folder_ / "data");
    put(folder_ / "data" / "table.csv", "old");
    fs::permissions(folder_ / "data" / "table.csv", fs::perms(0600));
    // A relative link counts from the folder that holds it, not from the current directory.
    fs::create_symlink("data/table.csv", folder_ / "relative");
    // Leads to the file through the first link, so the whole chain has to be followed.
    fs::create_symlink(folder_ / "relative", folder_ / "absolute-to-link");
    // Its target does not exist yet; the write has to create data/new.csv and not replace the
    // link.
    fs::create_symlink("data/new.csv", folder_ / "dangling");

    write_file_atomically(folder_ / "relative", "one");
    EXPECT_EQ(get(folder_ / "data" / "table.csv"), "one");
    write_file_atomically(folder_ / "absolute-to-link", "two");
    EXPECT_EQ(get(folder_ / "data" / "table.csv"), "two");
    EXPECT_EQ(permissions_of(folder_ / "data" / "table.csv"), 0600u);
    write_file_atomically(folder_ / "dangling", "three");
    EXPECT_EQ(get(folder_ / "data" / "new.csv"), "three");

    for (const char* link : {"relative", "absolute-to-link", "dangling"}) {
        // symlink_status looks at the link itself, where status would report the file behind it.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / link))) << link;
    }
    // No temporary may be left in the folder the links lead to either.
    EXPECT_EQ(names_in(folder_ / "data"), (std::set<std::string>{"new.csv", "table.csv"}));
}
#endif

} // namespace
} // namespace orvenil
