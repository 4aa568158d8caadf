#include "gpx/gpx_encoding.h"

#include "gpx/text_decoding.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orvenil {

namespace {

struct EncodingChoice {
    std::string name;
    std::size_t mark_length = 0; // byte-order mark to drop before decoding
    bool known_valid_utf8 = false;
};

std::optional<EncodingChoice> from_byte_order_mark(std::string_view bytes) {
    struct Mark {
        std::string_view bytes;
        const char* name;
    };
    // UTF-32LE first: its mark begins with the UTF-16LE one.
    static constexpr std::array<Mark, 5> marks{{
        {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
        {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
        {"\xEF\xBB\xBF", "UTF-8"},
        {"\xFF\xFE", "UTF-16LE"},
        {"\xFE\xFF", "UTF-16BE"},
    }};
    for (const Mark& mark : marks) {
        if (bytes.substr(0, mark.bytes.size()) == mark.bytes) {
            return EncodingChoice{mark.name, mark.bytes.size(), false};
        }
    }
    return std::nullopt;
}

// A document without a mark that opens with "<?" in 16-bit code units is UTF-16: the XML standard's own
// detection, which the detector does not do (it calls such text ASCII).
std::optional<std::string> unmarked_utf16(std::string_view bytes) {
    if (bytes.substr(0, 4) == std::string_view("<\0?\0", 4)) {
        return "UTF-16LE";
    }
    if (bytes.substr(0, 4) == std::string_view("\0<\0?", 4)) {
        return "UTF-16BE";
    }
    return std::nullopt;
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_label_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The encoding label of an XML declaration at the very start, if there is one.
std::optional<std::string> declared_encoding(std::string_view bytes) {
    constexpr std::size_t declaration_window = 200;
    const std::string_view head = bytes.substr(0, declaration_window);
    if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !is_xml_space(head[5])) {
        return std::nullopt;
    }
    const std::size_t close = head.find("?>");
    const std::string_view declaration = head.substr(0, close);
    std::size_t at = declaration.find("encoding");
    while (at != std::string_view::npos && !is_xml_space(declaration[at - 1])) {
        at = declaration.find("encoding", at + 1);
    }
    if (at == std::string_view::npos || close == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t i = at + 8;
    while (i < declaration.size() && is_xml_space(declaration[i])) {
        ++i;
    }
    if (i >= declaration.size() || declaration[i] != '=') {
        return std::nullopt;
    }
    ++i;
    while (i < declaration.size() && is_xml_space(declaration[i])) {
        ++i;
    }
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return std::nullopt;
    }
    const char quote = declaration[i];
    const std::size_t end = declaration.find(quote, i + 1);
    if (end == std::string_view::npos || end == i + 1) {
        return std::nullopt;
    }
    const std::string_view label = declaration.substr(i + 1, end - i - 1);
    if (!std::all_of(label.begin(), label.end(), is_label_character)) {
        return std::nullopt;
    }
    return std::string(label);
}

// UTF-8/16/32 labels say nothing useful about bytes that are not valid UTF-8 and carry no mark.
bool is_unicode_label(std::string_view label) {
    std::string folded;
    for (char c : label) {
        if (c != '-' && c != '_') {
            folded += ascii_lower(c);
        }
    }
    return folded.rfind("utf", 0) == 0 || folded.rfind("ucs", 0) == 0;
}

// The detector is slow, and only the bytes that are not ASCII tell it anything: a long ASCII track before the
// first named waypoint would crowd them out of any sample of the file's start. It gets every stretch of them,
// with a little text on either side, in file order, up to a few megabytes.
constexpr std::size_t detector_budget = std::size_t{4} << 20;
// Non-ASCII bytes closer than this belong to one stretch (the words of one name).
constexpr std::size_t stretch_gap = 32;
// ASCII text given with each stretch on either side.
constexpr std::size_t stretch_context = 16;

std::size_t next_non_ascii(std::string_view bytes, std::size_t from) {
    constexpr std::uint64_t high_bits = 0x8080808080808080ull;
    while (from + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + from, 8);
        if ((word & high_bits) != 0) {
            break;
        }
        from += 8;
    }
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80) {
        ++from;
    }
    return from;
}

std::size_t next_ascii(std::string_view bytes, std::size_t from) {
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) >= 0x80) {
        ++from;
    }
    return from;
}

// Calls feed(piece) for each non-ASCII stretch with its context, in order, until the budget is spent.
template <typename Feed> void for_each_non_ascii_stretch(std::string_view bytes, Feed feed) {
    std::size_t fed = 0;
    std::size_t fed_until = 0; // the end of the last piece: pieces never overlap
    std::size_t next = next_non_ascii(bytes, 0);
    while (next < bytes.size() && fed < detector_budget) {
        const std::size_t begin = next;
        std::size_t end = next_ascii(bytes, begin);
        next = next_non_ascii(bytes, end);
        while (next < bytes.size() && next - end < stretch_gap) {
            end = next_ascii(bytes, next);
            next = next_non_ascii(bytes, end);
        }
        const std::size_t from = std::max(fed_until, begin - std::min(begin, stretch_context));
        const std::size_t to = std::min({bytes.size(), end + stretch_context, from + detector_budget - fed});
        feed(bytes.substr(from, to - from));
        fed += to - from;
        fed_until = to;
    }
}

std::string detector_guess(std::string_view bytes) {
    const uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return {};
    }
    bool failed = false;
    for_each_non_ascii_stretch(bytes, [&](std::string_view piece) {
        // A line break between pieces keeps the end of one and the start of the next apart.
        failed = failed || uchardet_handle_data(detector, piece.data(), piece.size()) != 0 ||
                 uchardet_handle_data(detector, "\n", 1) != 0;
    });
    std::string guess;
    if (!failed) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        guess = charset != nullptr ? charset : "";
    }
    uchardet_delete(detector);
    return guess;
}

EncodingChoice choose(std::string_view bytes) {
    if (auto marked = from_byte_order_mark(bytes)) {
        return *marked;
    }
    if (bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes)) {
        return {"UTF-8", 0, true};
    }
    if (auto unmarked = unmarked_utf16(bytes)) {
        return {*unmarked, 0, false};
    }
    if (auto label = declared_encoding(bytes);
        label && !is_unicode_label(*label) && is_known_encoding(*label)) {
        return {*label, 0, false};
    }
    std::string guess = detector_guess(bytes);
    if (guess.empty() || guess == "ASCII" || !is_known_encoding(guess)) {
        return {"UTF-8", 0, false};
    }
    return {guess, 0, false};
}

} // namespace

std::string choose_gpx_encoding(std::string_view bytes) {
    return choose(bytes).name;
}

std::string decode_gpx_bytes(std::string bytes) {
    const EncodingChoice choice = choose(bytes);
    if (choice.name == "UTF-8" &&
        (choice.known_valid_utf8 || is_valid_utf8(std::string_view(bytes).substr(choice.mark_length)))) {
        bytes.erase(0, choice.mark_length);
        return bytes;
    }
    return decode_to_utf8(std::string_view(bytes).substr(choice.mark_length), choice.name);
}

} // namespace orvenil
