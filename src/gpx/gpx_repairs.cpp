#include "gpx/gpx_repairs.h"

#include "gpx/gpx_namespaces.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace orvenil {

namespace {

constexpr std::size_t not_found = std::string_view::npos;

// Horspool keeps the searches of long texts for rare needles near memory speed.
std::size_t find_text(std::string_view text, std::string_view needle) {
    const auto it = std::search(text.begin(), text.end(),
                                std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return it == text.end() ? not_found : static_cast<std::size_t>(it - text.begin());
}

bool contains(std::string_view text, std::string_view needle) {
    return find_text(text, needle) != not_found;
}

// True when the quote at `quote` ends `lat="` or `lon="`.
bool opens_coordinate_value(std::string_view text, std::size_t quote) {
    if (quote < 4 || text[quote - 1] != '=' || text[quote - 4] != 'l') {
        return false;
    }
    const char a = text[quote - 3];
    const char b = text[quote - 2];
    return (a == 'a' && b == 't') || (a == 'o' && b == 'n');
}

std::size_t next_quote(std::string_view text, std::size_t from) {
    if (from >= text.size()) {
        return not_found;
    }
    const void* hit = std::memchr(text.data() + from, '"', text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : not_found;
}

// The last comma in [begin, end), or not_found.
std::size_t last_comma(std::string_view text, std::size_t begin, std::size_t end) {
    for (std::size_t i = end; i > begin; --i) {
        if (text[i - 1] == ',') {
            return i - 1;
        }
    }
    return not_found;
}

struct GarminPrefixUse {
    bool gpxx_used = false;     // "<gpxx:" occurs
    bool gpxx_declared = false; // "xmlns:gpxx=" occurs
    bool gpxtpx_used = false;
    bool gpxtpx_declared = false;
};

// All four facts in one pass over the text, which ends early in the usual Garmin file that declares both
// prefixes on its root element.
GarminPrefixUse survey_garmin_prefixes(std::string_view text) {
    GarminPrefixUse use;
    for (std::size_t at = text.find("gpx"); at != not_found; at = text.find("gpx", at + 1)) {
        const std::string_view rest = text.substr(at + 3);
        bool* used = nullptr;
        bool* declared = nullptr;
        std::size_t name_end = 0;
        if (rest.starts_with("x")) {
            used = &use.gpxx_used;
            declared = &use.gpxx_declared;
            name_end = 1;
        } else if (rest.starts_with("tpx")) {
            used = &use.gpxtpx_used;
            declared = &use.gpxtpx_declared;
            name_end = 3;
        } else {
            continue;
        }
        const char after = name_end < rest.size() ? rest[name_end] : '\0';
        if (after == ':' && at >= 1 && text[at - 1] == '<') {
            *used = true;
        } else if (after == '=' && at >= 6 && text.substr(at - 6, 6) == "xmlns:") {
            *declared = true;
            if (use.gpxx_declared && use.gpxtpx_declared) {
                break;
            }
        }
    }
    return use;
}

bool is_removed_control(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

} // namespace

std::string repair_coordinate_commas(std::string&& text) {
    const std::string_view view = text;
    if (view.find(',') == not_found) {
        return std::move(text); // most files: one fast search instead of a walk over every quote
    }
    // Walk the quotes: only one that ends `lat="`/`lon="` can open a value. A repaired value resumes the
    // search after its closing quote; an unrepaired one right after its opening quote, because the value may
    // itself hold the start of a later candidate.
    std::size_t quote = next_quote(view, 0);
    while (quote != not_found) {
        if (!opens_coordinate_value(view, quote)) {
            quote = next_quote(view, quote + 1);
            continue;
        }
        const std::size_t closing = next_quote(view, quote + 1);
        if (closing == not_found) {
            break;
        }
        const std::size_t comma = last_comma(view, quote + 1, closing);
        if (comma == not_found) {
            quote = closing;
            continue;
        }
        text[comma] = '.'; // the same length: no copy of the text
        quote = next_quote(view, closing + 1);
    }
    return std::move(text);
}

std::string declare_missing_garmin_prefixes(std::string&& text) {
    const std::string_view view = text;
    const GarminPrefixUse use = survey_garmin_prefixes(view);
    const bool add_gpxx = use.gpxx_used && !use.gpxx_declared;
    const bool add_gpxtpx = use.gpxtpx_used && !use.gpxtpx_declared;
    if (!add_gpxx && !add_gpxtpx) {
        return std::move(text);
    }
    constexpr std::string_view root = "<gpx ";
    const std::size_t at = find_text(view, root);
    if (at == not_found) {
        return std::move(text);
    }
    std::string declarations;
    if (add_gpxtpx) {
        declarations.append("xmlns:gpxtpx=\"").append(gpx_ns::gpxtpx).append("\" ");
    }
    if (add_gpxx) {
        declarations.append("xmlns:gpxx=\"").append(gpx_ns::gpxx).append("\" ");
    }
    std::string result;
    result.reserve(text.size() + declarations.size());
    result.append(view.substr(0, at + root.size()))
        .append(declarations)
        .append(view.substr(at + root.size()));
    return result;
}

std::string remove_control_characters(std::string&& text) {
    const auto end = std::remove_if(text.begin(), text.end(),
                                    [](char c) { return is_removed_control(static_cast<unsigned char>(c)); });
    text.erase(end, text.end());
    return std::move(text);
}

std::string close_missing_gpx_root(std::string&& text) {
    if (!contains(text, "</gpx>")) {
        text.append("</gpx>"); // leaves the text as it was if it throws
    }
    return std::move(text);
}

} // namespace orvenil
