/*
 * Pulls points and their values out of GPX text by plain string searches, as the last resort after
 * the strict parses. The scanner goes from one '<' to the next, tries a whole point there and
 * hands out views of its attributes and body; the find functions then search such a body for the
 * text of a name, a time or a number. Results are views into the caller's text, which must outlive
 * them and the scanner. A scanner carries its position and its remembered searches from call to
 * call, so points come in text order.
 */
#include "gpx/gpx_fallback.h"

#include "gpx/unicode_space.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <unicode/utf8.h>

namespace orvenil {

namespace {

// The largest size_t, so a failed search compares as beyond every position; the range test in
// at_or_after and the std::min in find_fallback_block_value rely on that.
constexpr std::size_t not_found = std::string_view::npos;

// The bound test comes first because substr throws std::out_of_range past the end. Callers may
// therefore probe beyond the text and just get false.
bool has_at(std::string_view text, std::size_t at, std::string_view part) {
    return at <= text.size() && text.substr(at).starts_with(part);
}

// The end of the run of white space (Python's \s) that starts at p.
std::size_t skip_space(std::string_view text, std::size_t p) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    auto i = static_cast<std::int64_t>(p);
    while (i < length) {
        std::int64_t next = i;
        UChar32 c = 0;
        // Moves next past one code point and makes c negative for malformed UTF-8. Since i follows
        // only after the test, the result stands in front of the first byte that is not white
        // space, valid or not.
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !is_unicode_space(static_cast<char32_t>(c))) {
            break;
        }
        i = next;
    }
    return static_cast<std::size_t>(i);
}

// The end of `<TAG>` or `<gpxx:TAG>` starting at `lt` (opening) or `</TAG>`/`</gpxx:TAG>` (closing), or
// not_found.
std::size_t end_of_value_tag(std::string_view text, std::size_t lt, std::string_view tag, bool closing) {
    std::size_t p = lt + 1;
    if (closing) {
        if (!has_at(text, p, "/")) {
            return not_found;
        }
        ++p;
    }
    // The prefix is tested for each tag on its own, so `<gpxx:depth>` may be closed by `</depth>`.
    // For `<depth>` at 0, p is 1 and the result is 1 + 5 + 1 = 7, where the value starts.
    if (has_at(text, p, "gpxx:")) {
        p += 5;
    }
    if (!has_at(text, p, tag) || !has_at(text, p + tag.size(), ">")) {
        return not_found;
    }
    return p + tag.size() + 1;
}

// XML's four white space characters, a narrower set than the one skip_space accepts.
bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The colon counts as an end so that end_of_name can stop behind a prefix; bytes of non-ASCII
// characters count as part of a name.
bool ends_name(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '<':
    case '>':
    case '/':
    case ':':
    case '=':
    case '"':
    case '\'':
        return true;
    default:
        return false;
    }
}

// The end of the qualified name at `at` when its local part, after an optional prefix, is `local`; not_found
// otherwise.
std::size_t end_of_name(std::string_view text, std::size_t at, std::string_view local) {
    std::size_t p = at;
    while (p < text.size() && !ends_name(text[p])) {
        ++p;
    }
    // With `gpxtpx:depth>` at 0 the scan stops at the colon, 6, so the local part starts at 7 and
    // ends at 12. A colon with nothing before it makes no prefix.
    if (p < text.size() && text[p] == ':' && p > at) {
        at = p + 1;
    }
    if (!has_at(text, at, local)) {
        return not_found;
    }
    const std::size_t end = at + local.size();
    // The name must stop here, or `depths` would pass for `depth`. The end of the text also counts
    // as a stop, so the result can equal text.size() and callers must test it before they index
    // with it.
    return end < text.size() && !ends_name(text[end]) ? not_found : end;
}

// The text of the first <NAME>text</NAME> in the text whose local name is `local` (any prefix, the same in
// both tags, no attributes) and whose text is not empty and holds no '<'.
std::optional<std::string_view> find_element_text(std::string_view text, std::string_view local) {
    // The loop has no step of its own: each path that stays in it has to move lt on.
    for (std::size_t lt = text.find('<'); lt != not_found;) {
        const std::size_t name_end = end_of_name(text, lt + 1, local);
        if (name_end == not_found || !has_at(text, name_end, ">")) {
            lt = text.find('<', lt + 1);
            continue;
        }
        // Keeps the prefix, so `<a:time>` can only be closed by `</a:time>`.
        const std::string_view name = text.substr(lt + 1, name_end - lt - 1);
        const std::size_t value = name_end + 1;
        const std::size_t next = text.find('<', value);
        if (next == not_found) {
            return std::nullopt;
        }
        if (next > value && has_at(text, next + 1, "/") && has_at(text, next + 2, name) &&
            has_at(text, next + 2 + name.size(), ">")) {
            return text.substr(value, next - value);
        }
        lt = next; // no '<' lies between, so no other start tag either
    }
    return std::nullopt;
}

} // namespace

// Finds the first needle that starts at p or later; a limit inside the text admits only starts
// before it. The window reaches needle size - 1 bytes further so that a needle straddling the
// limit is still seen: for `</wpt>` and limit 50 it ends at 55, which makes 49 the last possible
// start.
std::size_t FallbackPointScanner::NextOccurrence::search(std::size_t p, std::size_t limit) const {
    if (p >= text_.size()) {
        return not_found;
    }
    std::string_view window = text_;
    if (limit < text_.size()) {
        window = text_.substr(0, std::min(text_.size(), limit + needle_.size() - 1));
    }
    return needle_.size() == 1 ? window.find(needle_.front(), p) : window.find(needle_, p);
}

// Answers from the remembered range where it can. With from_ 50 and found_ 80, p = 60 gives 80
// without a search, p = 30 searches only the starts 30 to 49, and p = 81 searches afresh. A
// remembered not_found covers everything from from_ on, so a missing needle is not looked for
// there again.
std::size_t FallbackPointScanner::NextOccurrence::at_or_after(std::size_t p) {
    if (from_ != not_found && p >= from_ && p <= found_) {
        return found_;
    }
    if (from_ != not_found && p < from_) {
        const std::size_t before = search(p, from_);
        // Without a hit found_ still holds, because the stretch now known to be empty joins
        // [from_, found_) without a gap.
        if (before != not_found) {
            found_ = before;
        }
        from_ = p;
        return found_;
    }
    from_ = p;
    found_ = search(p, not_found);
    return found_;
}

FallbackPointScanner::FallbackPointScanner(std::string_view text)
    : text_(text), quote_(text, "\""), tag_end_(text, ">"), closing_wpt_(text, "</wpt>"),
      closing_trkpt_(text, "</trkpt>"), closing_rtept_(text, "</rtept>") {}

// After a match the search resumes behind its closing tag, which keeps points from overlapping.
// After a failed try it moves on by one character, so a point that begins inside the failed one is
// still found.
std::optional<FallbackPoint> FallbackPointScanner::next() {
    while (position_ < text_.size()) {
        const std::size_t lt = text_.find('<', position_);
        if (lt == not_found) {
            position_ = text_.size();
            break;
        }
        if (auto point = match_at(lt)) {
            position_ = point->end;
            return point;
        }
        position_ = lt + 1;
    }
    return std::nullopt;
}

// Needs no backtracking: each part ends at the first delimiter that can end it, so one failed part
// rules out a match at this start.
std::optional<FallbackPoint> FallbackPointScanner::match_at(std::size_t start) {
    FallbackPoint point;
    point.begin = start;
    std::size_t p = start + 1;
    NextOccurrence* closing = nullptr;
    // Pointers to the members, so that what a search learns is kept for later starts. No kind is
    // the beginning of another, so the order of these tests does not matter.
    for (auto [kind, search] :
         {std::pair{PointKind::wpt, &closing_wpt_}, std::pair{PointKind::trkpt, &closing_trkpt_},
          std::pair{PointKind::rtept, &closing_rtept_}}) {
        if (has_at(text_, p, point_kind_text(kind))) {
            point.kind = kind;
            closing = search;
            break;
        }
    }
    if (!closing) {
        return std::nullopt;
    }
    const std::size_t kind_length = point_kind_text(point.kind).size();
    p += kind_length;

    // \s+ attr="([^"]+)" for lat, then lon.
    for (auto [attribute, value] : {std::pair{std::string_view("lat=\""), &point.lat},
                                    std::pair{std::string_view("lon=\""), &point.lon}}) {
        const std::size_t after_space = skip_space(text_, p);
        // No progress means no white space, which also turns away longer names such as `<wpts`.
        if (after_space == p || !has_at(text_, after_space, attribute)) {
            return std::nullopt;
        }
        p = after_space + attribute.size();
        const std::size_t quote = quote_.at_or_after(p);
        if (quote == not_found || quote == p) {
            return std::nullopt;
        }
        *value = text_.substr(p, quote - p);
        p = quote + 1;
    }

    // [^>]*> then the shortest body up to the closing tag of the same kind.
    const std::size_t tag_end = tag_end_.at_or_after(p);
    if (tag_end == not_found) {
        return std::nullopt;
    }
    const std::size_t closing_tag = closing->at_or_after(tag_end + 1);
    if (closing_tag == not_found) {
        return std::nullopt;
    }
    point.body = text_.substr(tag_end + 1, closing_tag - tag_end - 1);
    point.end = closing_tag + kind_length + 3; // "</" kind ">"
    return point;
}

std::optional<std::string_view> find_fallback_name(std::string_view body) {
    constexpr std::string_view opening = "<name>";
    constexpr std::string_view closing = "</name>";
    std::size_t from = 0;
    while (true) {
        const std::size_t start = body.find(opening, from);
        if (start == not_found) {
            return std::nullopt;
        }
        const std::size_t value = start + opening.size();
        const std::size_t lt = body.find('<', value);
        if (lt == not_found) {
            return std::nullopt;
        }
        // An empty `<name></name>` is passed over, and a later name can still be returned.
        if (lt > value && has_at(body, lt, closing)) {
            return body.substr(value, lt - value);
        }
        from = lt; // no '<' lies between, so no other opening tag either
    }
}

std::optional<std::string_view> find_fallback_time(std::string_view body) {
    return find_element_text(body, "time");
}

std::optional<std::string_view> find_fallback_value(std::string_view body, std::string_view tag) {
    std::size_t from = 0;
    while (true) {
        const std::size_t start = body.find('<', from);
        if (start == not_found) {
            return std::nullopt;
        }
        const std::size_t value = end_of_value_tag(body, start, tag, false);
        if (value == not_found) {
            from = start + 1;
            continue;
        }
        const std::size_t lt = body.find('<', value);
        if (lt == not_found) {
            return std::nullopt;
        }
        if (lt > value && end_of_value_tag(body, lt, tag, true) != not_found) {
            return body.substr(value, lt - value);
        }
        // In `<depth><depth>4</depth>` the first tag has no text before the '<' at 7. Resuming at
        // that '<' and not behind it lets the second tag match and give 4.
        from = lt;
    }
}

std::optional<std::string_view> find_fallback_block_value(std::string_view body,
                                                          std::initializer_list<std::string_view> blocks,
                                                          std::string_view value) {
    for (std::size_t lt = body.find('<'); lt != not_found; lt = body.find('<', lt + 1)) {
        std::size_t name_end = not_found;
        for (const std::string_view block : blocks) {
            name_end = end_of_name(body, lt + 1, block);
            if (name_end != not_found) {
                break;
            }
        }
        // The name ends the tag or is followed by white space and attributes ("<name/>" is an empty block).
        if (name_end == not_found || name_end == body.size() ||
            (body[name_end] != '>' && !is_ascii_space(body[name_end]))) {
            continue;
        }
        const std::size_t tag_end = body.find('>', name_end);
        if (tag_end == not_found) {
            return std::nullopt;
        }
        if (body[tag_end - 1] == '/') {
            continue; // an empty block
        }
        // Takes the name as written, so the end tag of a like-named block under another prefix
        // does not end this one.
        const std::string closing = "</" + std::string(body.substr(lt + 1, name_end - lt - 1)) + ">";
        const std::size_t content = tag_end + 1;
        const std::size_t block_end = std::min(body.find(closing, content), body.size());
        if (const auto text = find_element_text(body.substr(content, block_end - content), value)) {
            return text;
        }
        // The whole content has been searched, nested blocks included, so the walk goes on behind
        // the '<' of the end tag.
        lt = block_end;
        if (lt == body.size()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace orvenil
