#pragma once

#include "gpx/point_record.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvenil {

// One point as the pattern reader sees it: the match of
//   <(wpt|trkpt|rtept)\s+lat="([^"]+)"\s+lon="([^"]+)"[^>]*>(.*?)</\1>
// with the dot matching line breaks and \s being Python's white space (is_unicode_space).
struct FallbackPoint {
    std::size_t begin = 0; // the match in the scanned text: [begin, end)
    std::size_t end = 0;
    PointKind kind = PointKind::trkpt;
    std::string_view lat;
    std::string_view lon;
    std::string_view body;
};

// Finds the points left to right without overlap, as re.finditer does, in time linear in the text: every
// "next X after p" search is remembered, so a text full of opening tags without closing ones (or without any
// '>') is not searched again for each of them.
class FallbackPointScanner {
public:
    explicit FallbackPointScanner(std::string_view text);

    std::optional<FallbackPoint> next();

private:
    // The first position >= p where the needle starts, remembering the last answer.
    class NextOccurrence {
    public:
        NextOccurrence(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
        std::size_t at_or_after(std::size_t p);

    private:
        std::size_t search(std::size_t p, std::size_t limit) const;

        std::string_view text_;
        std::string_view needle_;
        std::size_t from_ = std::string_view::npos; // no needle starts in [from_, found_)
        std::size_t found_ = std::string_view::npos;
    };

    std::optional<FallbackPoint> match_at(std::size_t start);

    std::string_view text_;
    std::size_t position_ = 0;
    NextOccurrence quote_;
    NextOccurrence tag_end_;
    NextOccurrence closing_wpt_;
    NextOccurrence closing_trkpt_;
    NextOccurrence closing_rtept_;
};

// Group 1 of the first match of <name>([^<]+)</name> in the body.
std::optional<std::string_view> find_fallback_name(std::string_view body);

// The text of the first <time>text</time> in the body, with any prefix or none (the same in both tags), no
// attributes, and text that is not empty and holds no '<'.
std::optional<std::string_view> find_fallback_time(std::string_view body);

// Group 1 of the first match of <(?:gpxx:)?TAG>([^<]+)</(?:gpxx:)?TAG> in the body (TAG: depth, temperature).
std::optional<std::string_view> find_fallback_value(std::string_view body, std::string_view tag);

// The text of the first element named VALUE (any prefix or none, no attributes, written
// <p:VALUE>text</p:VALUE> with text that holds no '<') inside any block element in the body whose local name
// is one of BLOCKS (any prefix or none), in document order. A block runs from its start tag to its own end
// tag, or to the end of the body. This is how the pattern reader, which knows no namespaces, finds the values
// of Garmin's extension blocks.
std::optional<std::string_view> find_fallback_block_value(std::string_view body,
                                                          std::initializer_list<std::string_view> blocks,
                                                          std::string_view value);

} // namespace orvenil
