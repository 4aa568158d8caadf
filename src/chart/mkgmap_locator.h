#pragma once

// Where mkgmap is: the `mkgmap` program, or Java with mkgmap's jar (on Windows, where no `mkgmap` program is
// installed). Looked for only in the absolute folders of the search path, as the converter is, so that no
// file in the current folder runs in its place.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvenil {

struct MkgmapCommand {
    std::filesystem::path program;
    std::vector<std::string> leading_args; // "-jar", the jar, for Java; none for mkgmap itself
};

// Searches the folders of a PATH value (';'-separated on Windows, ':' elsewhere), first for mkgmap, then for
// java together with mkgmap.jar.
std::optional<MkgmapCommand> find_mkgmap(const std::filesystem::path::string_type& search_path);

// The same over this process's PATH.
std::optional<MkgmapCommand> find_mkgmap_on_path();

} // namespace orvenil
