/*
 * Reads Garmin IMG containers held in memory and the few fields of their MPS, TRE and LBL subfiles
 * that the chart code needs. read_img walks the directory, gathers the blocks of each subfile and
 * joins them into separate copies, which the other readers then take as plain byte strings.
 * Numbers are read through u8_at, so data that ends too early raises ImgFormatError. hide_subfile
 * is the one function that changes an image, and it follows the same directory walk as read_img.
 */
#include "chart/img_file.h"

#include "gpx/file_io.h"

#include <algorithm>
#include <map>

namespace orvenil {
namespace {

constexpr std::size_t directory_start = 0x400;
constexpr std::size_t entry_size = 512;
constexpr std::size_t entry_size_field = 12;
constexpr std::size_t entry_blocks_field = 32;
// The block numbers fill the rest of an entry exactly: 32 + 2 * 240 = 512.
constexpr std::size_t blocks_per_entry = 240;
// Marks an unused slot in an entry's block list.
constexpr std::uint16_t no_block = 0xffff;
constexpr std::size_t block_exponent_1 = 0x61;
constexpr std::size_t block_exponent_2 = 0x62;
constexpr std::size_t common_header_locked = 0x0d;
constexpr std::size_t tre_display_flags = 0x3f;
constexpr std::size_t tre_draw_priority_field = 0x40;
constexpr std::size_t tre_polyline_section = 0x4a;
constexpr std::size_t lbl_label_section = 0x15;
constexpr unsigned transparent_flag = 0x02;

// The cast to unsigned char keeps bytes from 0x80 up from turning into negative numbers where char
// is signed.
std::uint32_t u8_at(const std::string& bytes, std::size_t offset) {
    if (offset >= bytes.size()) {
        throw ImgFormatError("IMG data cut short");
    }
    return static_cast<unsigned char>(bytes[offset]);
}

// Low byte first: the bytes 34 12 read as 0x1234.
std::uint32_t u16_at(const std::string& bytes, std::size_t offset) {
    return u8_at(bytes, offset) | u8_at(bytes, offset + 1) << 8;
}

std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    return u16_at(bytes, offset) | u16_at(bytes, offset + 2) << 16;
}

// Names in the directory are padded to a fixed width; this takes the padding off the end only.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.pop_back();
    }
    return text;
}

// A NUL-ended text from `offset`, which moves past the NUL.
std::string text_at(const std::string& bytes, std::size_t& offset, std::size_t end) {
    // The NUL must lie before `end`, or a text without one would run on into the next block.
    const std::size_t nul = bytes.find('\0', offset);
    if (nul == std::string::npos || nul >= end) {
        throw ImgFormatError("MPS text without its end");
    }
    std::string text = bytes.substr(offset, nul - offset);
    offset = nul + 1;
    return text;
}

// What the directory says about one subfile, gathered over all its entries before any data is
// copied.
struct SubfileParts {
    std::size_t first_entry = 0;
    std::uint32_t size = 0;
    std::vector<std::uint16_t> blocks;
};

} // namespace

const ImgSubfile* ImgArchive::find(const std::string& full_name) const {
    const auto found = std::find_if(subfiles.begin(), subfiles.end(),
                                    [&](const ImgSubfile& file) { return file.full_name() == full_name; });
    return found == subfiles.end() ? nullptr : &*found;
}

// The pointers lead into `subfiles`, so they hold only while the archive lives and that vector is
// not changed.
std::vector<const ImgSubfile*> ImgArchive::with_extension(const std::string& extension) const {
    std::vector<const ImgSubfile*> found;
    for (const ImgSubfile& file : subfiles) {
        if (file.extension == extension) {
            found.push_back(&file);
        }
    }
    return found;
}

std::size_t img_directory_entry_offset(std::size_t index) {
    return directory_start + index * entry_size;
}

ImgArchive read_img(const std::string& bytes) {
    // The size is tested first, as the comparisons after it rely on those offsets being there.
    if (bytes.size() < directory_start + entry_size || bytes.compare(0x10, 6, "DSKIMG") != 0 ||
        bytes.compare(0x41, 6, "GARMIN") != 0 || bytes[0] != 0) {
        throw ImgFormatError("not a Garmin IMG file");
    }
    // The block size is two to the power of the sum of both bytes; the accepted range runs from
    // 512 bytes to 16 MiB.
    const std::uint32_t exponent = u8_at(bytes, block_exponent_1) + u8_at(bytes, block_exponent_2);
    if (exponent < 9 || exponent > 24) {
        throw ImgFormatError("IMG block size out of range");
    }
    const std::size_t block_size = std::size_t(1) << exponent;
    // The first entry is the container's own header and directory: its size is where the directory ends.
    const std::size_t directory_end =
        std::min<std::size_t>(u32_at(bytes, directory_start + entry_size_field), bytes.size());
    std::map<std::string, SubfileParts> parts;
    // The map sorts by name, so this list keeps the order of the directory for the archive.
    std::vector<std::string> order;
    for (std::size_t index = 1; img_directory_entry_offset(index) + entry_size <= directory_end; ++index) {
        const std::size_t entry = img_directory_entry_offset(index);
        // Only entries flagged 1 are in use; hide_subfile clears this flag.
        if (bytes[entry] != 1) {
            continue;
        }
        const std::string key = bytes.substr(entry + 1, 11);
        if (trimmed(key).empty()) {
            continue; // more of the container's own header
        }
        // A subfile of more than 240 blocks continues in further entries under the same name. With
        // 512-byte blocks that happens above 122880 bytes. The size is taken from the first entry
        // met, while the blocks of all of them are added in directory order.
        auto [found, added] = parts.try_emplace(key);
        if (added) {
            found->second.first_entry = index;
            found->second.size = u32_at(bytes, entry + entry_size_field);
            order.push_back(key);
        }
        for (std::size_t block = 0; block < blocks_per_entry; ++block) {
            const auto number =
                static_cast<std::uint16_t>(u16_at(bytes, entry + entry_blocks_field + 2 * block));
            if (number != no_block) {
                found->second.blocks.push_back(number);
            }
        }
    }
    ImgArchive archive;
    for (const std::string& key : order) {
        const SubfileParts& part = parts[key];
        ImgSubfile file{trimmed(key.substr(0, 8)), trimmed(key.substr(8)), {}, part.first_entry};
        for (std::uint16_t block : part.blocks) {
            if (file.bytes.size() >= part.size) {
                break;
            }
            const std::size_t start = std::size_t(block) * block_size;
            if (start >= bytes.size()) {
                throw ImgFormatError("IMG subfile " + file.full_name() + " runs past the end");
            }
            // The last block counts only as far as the size goes: 1000 bytes in 512-byte blocks
            // are 512 and then 488. If the image ends inside a block, append copies what is there
            // and the check after the loop reports the shortage.
            file.bytes.append(bytes, start, std::min(block_size, part.size - file.bytes.size()));
        }
        if (file.bytes.size() < part.size) {
            throw ImgFormatError("IMG subfile " + file.full_name() + " cut short");
        }
        archive.subfiles.push_back(std::move(file));
    }
    return archive;
}

ImgArchive read_img_file(const std::filesystem::path& path) {
    return read_img(read_file_bytes(path));
}

// Clears the flag in every entry of the subfile, including its continuations, so that read_img
// passes over it. The data blocks and the length of the image stay as they are, and a name that is
// not found changes nothing.
void hide_subfile(std::string& img, const std::string& full_name) {
    const std::size_t directory_end =
        std::min<std::size_t>(u32_at(img, directory_start + entry_size_field), img.size());
    for (std::size_t index = 1; img_directory_entry_offset(index) + entry_size <= directory_end; ++index) {
        const std::size_t entry = img_directory_entry_offset(index);
        const std::string key = img.substr(entry + 1, 11);
        if (img[entry] == 1 && trimmed(key.substr(0, 8)) + "." + trimmed(key.substr(8)) == full_name) {
            img[entry] = 0;
        }
    }
}

MpsContents read_mps(const std::string& bytes) {
    MpsContents contents;
    std::size_t offset = 0;
    // A block is a type byte, a two-byte length and then that many bytes. Fewer than three bytes
    // left over at the end are ignored.
    while (offset + 3 <= bytes.size()) {
        const char type = bytes[offset];
        const std::size_t length = u16_at(bytes, offset + 1);
        const std::size_t start = offset + 3;
        const std::size_t end = start + length;
        if (end > bytes.size()) {
            throw ImgFormatError("MPS block runs past the end");
        }
        // The fixed part takes eight bytes: product, family and then the four-byte number. The
        // three texts follow, and each text_at call moves `text` to the next, so their order
        // matters.
        if (type == 'L') {
            MpsMap map;
            map.product = static_cast<std::uint16_t>(u16_at(bytes, start));
            map.family = static_cast<std::uint16_t>(u16_at(bytes, start + 2));
            map.number = u32_at(bytes, start + 4);
            std::size_t text = start + 8;
            map.series = text_at(bytes, text, end);
            map.description = text_at(bytes, text, end);
            map.area = text_at(bytes, text, end);
            contents.maps.push_back(std::move(map));
        } else if (type == 'F') {
            contents.product_families.push_back(static_cast<std::uint16_t>(u16_at(bytes, start + 2)));
        } else if (type == 'U') {
            contents.unlock_record = true;
        }
        // Moves on by the stated length whatever was read, which also skips blocks of other types.
        offset = end;
    }
    return contents;
}

std::vector<int> tre_polyline_types(const std::string& tre) {
    const std::size_t position = u32_at(tre, tre_polyline_section);
    const std::size_t size = u32_at(tre, tre_polyline_section + 4);
    const std::size_t record = u16_at(tre, tre_polyline_section + 8);
    // A record size of zero would keep the loop below from ever advancing.
    if (record == 0 || position + size > tre.size()) {
        throw ImgFormatError("TRE polyline overview out of range");
    }
    std::vector<int> types;
    // The type is the first byte of a record; an incomplete record at the end of the section is
    // left out.
    for (std::size_t offset = position; offset + record <= position + size; offset += record) {
        types.push_back(static_cast<int>(u8_at(tre, offset)));
    }
    return types;
}

int tre_draw_priority(const std::string& tre) {
    return static_cast<int>(u8_at(tre, tre_draw_priority_field));
}

bool tre_transparent(const std::string& tre) {
    return (u8_at(tre, tre_display_flags) & transparent_flag) != 0;
}

// Data too short to hold this byte counts as not locked.
bool subfile_locked(const std::string& bytes) {
    return bytes.size() > common_header_locked && bytes[common_header_locked] != 0;
}

// Splits the section at its NUL bytes. Empty labels are skipped, so NUL, "AB", NUL, NUL, "C", NUL
// gives "AB" and "C"; text after the last NUL is not returned.
std::vector<std::string> lbl_labels(const std::string& lbl) {
    const std::size_t position = u32_at(lbl, lbl_label_section);
    const std::size_t size = u32_at(lbl, lbl_label_section + 4);
    if (position + size > lbl.size()) {
        throw ImgFormatError("LBL labels out of range");
    }
    std::vector<std::string> labels;
    std::size_t start = position;
    for (std::size_t offset = position; offset < position + size; ++offset) {
        if (lbl[offset] == '\0') {
            if (offset > start) {
                labels.push_back(lbl.substr(start, offset - start));
            }
            start = offset + 1;
        }
    }
    return labels;
}

} // namespace orvenil
