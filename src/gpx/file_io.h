#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvenil {

// A file could not be read or written; the text says which file and why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most a pipe or FIFO may give as one input: far beyond any sonar log, short of what fills the memory.
inline constexpr std::uintmax_t most_stream_input_bytes = std::uintmax_t{1} << 30;

// The whole file as bytes. A folder and a device (a character or block device: /dev/zero, a serial port) are
// refused without being opened; a pipe or FIFO is read up to `most_stream_bytes` and refused beyond. Throws
// FileError, whose text names the file.
std::string read_file_bytes(const std::filesystem::path& path,
                            std::uintmax_t most_stream_bytes = most_stream_input_bytes);

// Called once at the program's start: a write past the file-size limit (`ulimit -f`) then fails with EFBIG,
// which the writer reports and cleans up after, instead of the process dying of SIGXFSZ without a word and
// leaving its temporary file behind. Nothing to do on Windows.
void ignore_file_size_signal();

// Each LF as the platform's line break: CR LF on Windows, LF elsewhere.
std::string to_platform_line_breaks(std::string_view text);

// Refuses an output before anything is read or written, as saving would: throws FileError when the path (or
// the file its symbolic links lead to) exists and is not a regular file (a folder, a FIFO, a device), or is a
// file the user may not write.
void check_output_path(const std::filesystem::path& path);

// Writes a file whole or not at all, as QSaveFile does: the bytes go to a new temporary file beside the file
// to be replaced, which replaces it only on commit(). A path that is a symbolic link is written through: the
// file it leads to is replaced and the link stays. An output that check_output_path refuses is refused at
// construction, untouched. A replaced file keeps its permission bits; a new one gets the usual ones (the
// umask). On POSIX the folder is synced after the rename, so that the new file survives a power cut. Without
// commit() (an error, an exception) nothing is replaced and the temporary file is removed. Writes are
// buffered.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target); // throws FileError
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes); // throws FileError
    void commit();                      // throws FileError

private:
    void fail(const char* what);
    void discard() noexcept;

    std::filesystem::path target_;      // as it was named: the messages name it
    std::filesystem::path destination_; // the file replaced: the target, or where its links lead
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
};

// write_file_atomically(path, bytes): the common one-shot case.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvenil
