#include "gpx/file_io.h"

#include "gpx/path_text.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <random>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace orvenil {

namespace {

[[noreturn]] void throw_file_error(std::string_view what, const std::filesystem::path& path,
                                   const std::string& reason) {
    throw FileError(std::string(what) + " «" + path_utf8(path) + "»: " + reason);
}

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

std::FILE* open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr std::size_t write_buffer_size = 1 << 20;
constexpr std::size_t read_piece_size = 1 << 17;

#ifndef _WIN32
mode_t process_umask() {
    // umask can only be read by setting it; the program never changes it, so once is enough.
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

// An existing target keeps its permissions; a new file gets what any program's new file gets.
mode_t mode_for(const std::filesystem::path& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return 0666 & ~process_umask();
}

// After the rename the folder's new entry must reach the disk too, or a power cut could bring the old file
// back. A file system that cannot sync a folder (EINVAL) is taken as it is.
int sync_folder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int error = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return error == EINVAL ? 0 : error;
}
#endif

constexpr std::string_view write_failure = "Не удалось записать файл";

// Where a path's symbolic links lead: the path itself when it is no link. A link to nothing leads to the
// file it names, which saving creates.
std::filesystem::path link_destination(const std::filesystem::path& path) {
    constexpr int most_links = 40; // as the systems themselves allow before ELOOP
    std::filesystem::path current = path;
    for (int links = 0; links < most_links; ++links) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return current;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) {
            throw_file_error(write_failure, path, error.message());
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw_file_error(write_failure, path,
                     std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

// A read-only file stays as it is, even for a user whom the system would let write it (root, or a Windows
// administrator): its owner marked it so.
bool may_write(const std::filesystem::path& file, const std::filesystem::file_status& status) {
    using std::filesystem::perms;
    const perms write_bits = perms::owner_write | perms::group_write | perms::others_write;
    if ((status.permissions() & write_bits) == perms::none) {
        return false;
    }
#ifdef _WIN32
    (void)file;
    return true;
#else
    return ::access(file.c_str(), W_OK) == 0;
#endif
}

// Refuses the destination of an output named `target` when saving could not replace it as a file.
void check_destination(const std::filesystem::path& destination, const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(destination, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return;
    }
    if (error) {
        throw_file_error(write_failure, target, error.message());
    }
    if (std::filesystem::is_directory(status)) {
        throw_file_error(write_failure, target, "это папка, а не файл");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw_file_error(write_failure, target, "это не обычный файл");
    }
    if (!may_write(destination, status)) {
        throw_file_error(write_failure, target, "файл доступен только для чтения");
    }
}

// Refuses an input that is no file before it is opened: opening a device may already disturb it (a serial
// port's lines), and reading one may never end (/dev/zero).
void check_input_kind(const std::filesystem::path& path, const std::filesystem::file_status& status) {
    constexpr std::string_view failure = "Не удалось открыть файл";
    if (std::filesystem::is_directory(status)) {
        throw_file_error(failure, path, std::make_error_code(std::errc::is_a_directory).message());
    }
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)) {
        throw_file_error(failure, path, "это устройство, а не файл");
    }
}

std::string stream_too_long_reason(std::uintmax_t most_bytes) {
    return "из канала пришло больше " + std::to_string(most_bytes / (1024 * 1024)) +
           " МБ: больше программа из канала не читает";
}

} // namespace

std::string read_file_bytes(const std::filesystem::path& path, std::uintmax_t most_stream_bytes) {
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    check_input_kind(path, status);
    std::unique_ptr<std::FILE, FileCloser> file(open_for_reading(path));
    if (!file) {
        throw_file_error("Не удалось открыть файл", path, errno_text(errno));
    }

    // Read in pieces through a small buffer that stays in the cache, so the large one is written once: sizing
    // a string and reading into it would fill it with zeros first. A file's size is known; a pipe's is not,
    // so what it gives is bounded.
    const bool regular = std::filesystem::is_regular_file(status);
    const std::uintmax_t size_hint = regular ? std::filesystem::file_size(path, ignored) : 0;
    std::string bytes;
    if (size_hint != static_cast<std::uintmax_t>(-1)) {
        bytes.reserve(static_cast<std::size_t>(size_hint));
    }
    const auto piece = std::make_unique<char[]>(read_piece_size);
    for (;;) {
        const std::size_t length = std::fread(piece.get(), 1, read_piece_size, file.get());
        if (!regular && bytes.size() + length > most_stream_bytes) {
            throw_file_error("Не удалось прочитать файл", path, stream_too_long_reason(most_stream_bytes));
        }
        bytes.append(piece.get(), length);
        if (length < read_piece_size) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        throw_file_error("Не удалось прочитать файл", path, errno_text(errno));
    }
    return bytes;
}

void ignore_file_size_signal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string to_platform_line_breaks(std::string_view text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
#else
    return std::string(text);
#endif
}

void check_output_path(const std::filesystem::path& path) {
    check_destination(link_destination(path), path);
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(std::move(target)), destination_(link_destination(target_)) {
    check_destination(destination_, target_);
    const std::filesystem::path folder = destination_.has_parent_path() ? destination_.parent_path() : ".";
    constexpr std::string_view failure = "Не удалось создать файл";
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        const std::wstring name =
            L"." + destination_.filename().wstring() + L"." + std::to_wstring(random()) + L".tmp";
        temporary_ = folder / name;
        file_ = _wfopen(temporary_.c_str(), L"wbx");
        if (file_ == nullptr && errno != EEXIST) {
            break;
        }
    }
    if (file_ == nullptr) {
        const int error = errno;
        temporary_.clear();
        throw_file_error(failure, target_, errno_text(error));
    }
#else
    std::string hidden_name = ".";
    hidden_name += destination_.filename().string();
    hidden_name += ".XXXXXX";
    std::string name = (folder / hidden_name).string();
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        throw_file_error(failure, target_, errno_text(errno));
    }
    temporary_ = name;
    file_ = ::fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(descriptor);
        discard();
        throw_file_error(failure, target_, errno_text(error));
    }
    if (::fchmod(descriptor, mode_for(destination_)) != 0) {
        fail(failure.data());
    }
#endif
    std::setvbuf(file_, nullptr, _IOFBF, write_buffer_size);
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
    if (file_ == nullptr) {
        throw FileError("Файл «" + path_utf8(target_) + "» уже закрыт");
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        fail("Не удалось записать файл");
    }
}

void AtomicFileWriter::commit() {
    constexpr const char* failure = "Не удалось записать файл";
    if (file_ == nullptr) {
        throw FileError("Файл «" + path_utf8(target_) + "» уже закрыт");
    }
    if (std::fflush(file_) != 0) {
        fail(failure);
    }
#ifndef _WIN32
    if (::fsync(::fileno(file_)) != 0) {
        fail(failure);
    }
#endif
    std::FILE* const file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        fail(failure);
    }

#ifdef _WIN32
    if (!MoveFileExW(temporary_.c_str(), destination_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = std::system_category().message(static_cast<int>(GetLastError()));
        discard();
        throw_file_error("Не удалось заменить файл", target_, reason);
    }
    temporary_.clear();
#else
    std::error_code error;
    std::filesystem::rename(temporary_, destination_, error);
    if (error) {
        discard();
        throw_file_error("Не удалось заменить файл", target_, error.message());
    }
    temporary_.clear();
    const std::filesystem::path folder = destination_.has_parent_path() ? destination_.parent_path() : ".";
    if (const int sync_error = sync_folder(folder); sync_error != 0) {
        throw_file_error(failure, target_, errno_text(sync_error));
    }
#endif
}

void AtomicFileWriter::fail(const char* what) {
    const int error = errno;
    discard();
    throw_file_error(what, target_, errno_text(error));
}

void AtomicFileWriter::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

} // namespace orvenil
