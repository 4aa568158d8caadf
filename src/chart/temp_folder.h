#pragma once

#include <filesystem>

namespace orvenil {

// A new folder of a unique name under the system's temporary folder, removed with all it holds when this
// goes. Throws FileError when it cannot be made.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace orvenil
