#pragma once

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

// The whole file as bytes. Throws FileError.
std::string read_file_bytes(const std::filesystem::path& path);

// Each LF as the platform's line break: CR LF on Windows, LF elsewhere.
std::string to_platform_line_breaks(std::string_view text);

// Writes a file whole or not at all: the bytes go to a new temporary file beside the target, which
// replaces the target only on commit(). Without commit() (an error, an exception) the target is untouched
// and the temporary file is removed. Writes are buffered.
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

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
};

// write_file_atomically(path, bytes): the common one-shot case.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvenil
