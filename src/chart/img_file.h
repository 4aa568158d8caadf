#pragma once

// A small reader of the Garmin IMG container and of the few subfiles the chart's checks look into: the
// map-set list (MPS), the line types a tile's TRE lists and the labels of its LBL. Little-endian throughout.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvenil {

// A file that is no IMG container, or one cut short.
class ImgFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImgSubfile {
    std::string name;      // "42700001", "MAKEGMAP"
    std::string extension; // "TRE", "MPS"
    std::string bytes;
    // Its index among the directory's entries of its first part: the entry that names it.
    std::size_t directory_entry = 0;

    std::string full_name() const { return name + "." + extension; }
};

struct ImgArchive {
    std::vector<ImgSubfile> subfiles; // in directory order

    const ImgSubfile* find(const std::string& full_name) const;
    std::vector<const ImgSubfile*> with_extension(const std::string& extension) const;
};

// Reads the container: checks the signatures, follows each subfile's block list. Throws ImgFormatError.
ImgArchive read_img(const std::string& bytes);
ImgArchive read_img_file(const std::filesystem::path& path); // also FileError

// One map of a map set (an "L" block of an MPS).
struct MpsMap {
    std::uint16_t product = 0;
    std::uint16_t family = 0;
    std::uint32_t number = 0;
    std::string series;
    std::string description;
    std::string area;
};

struct MpsContents {
    std::vector<MpsMap> maps;
    std::vector<std::uint16_t> product_families; // of the "F" blocks
    bool unlock_record = false;                  // a 'U' block: the set needs its key to be used
};

// Throws ImgFormatError when a block runs past the end.
MpsContents read_mps(const std::string& bytes);

// The byte offset of the directory entry at this index: where read_img found it.
std::size_t img_directory_entry_offset(std::size_t index);

// The line types (0x23...) a tile's TRE lists in its polyline overview. Throws ImgFormatError.
std::vector<int> tre_polyline_types(const std::string& tre);
// The TRE's draw priority and whether the map is transparent.
int tre_draw_priority(const std::string& tre);
bool tre_transparent(const std::string& tre);
// Whether a subfile's common header marks it locked (encrypted).
bool subfile_locked(const std::string& bytes);

// Leaves a subfile out of the container: its directory entries are marked unused, its blocks stay.
void hide_subfile(std::string& img, const std::string& full_name);

// Every label of an 8-bit LBL (as mkgmap writes with a code page), in file order, empty ones left out.
std::vector<std::string> lbl_labels(const std::string& lbl);

} // namespace orvenil
