/*
 * Wraps PCRE2's 8-bit API so tests can search, list or replace matches of a pattern. The
 * constructor compiles the pattern once; search runs one match and turns the library's offset
 * vector into groups, find_all repeats search from the end of the previous match, and replace_all
 * leaves the whole job to PCRE2. Library failures in these calls surface as std::runtime_error.
 */
#pragma once

// PCRE2 as the reference the hand-written scanners are checked against.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil::testing {

// Python's \s for str patterns (str.isspace), written out because PCRE2's \s is a different set.
inline constexpr std::string_view python_space_class =
    R"([\t\n\x{0B}\f\r \x{1C}-\x{1F}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}])";

// Byte offsets into the subject, end exclusive. The flag is needed because a group that took no
// part and one that matched empty text at offset 0 both have begin and end 0.
struct Group {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool matched = false;
};

// Owns the compiled code and one match data block, hence no copying. search is const yet
// overwrites that block, so one object must not be searched from two threads at once.
class Pcre2Pattern {
public:
    explicit Pcre2Pattern(const std::string& pattern, std::uint32_t options = PCRE2_UTF | PCRE2_DOTALL) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                              &offset, nullptr);
        if (!code_) {
            throw std::runtime_error("bad pattern: " + pattern);
        }
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pcre2Pattern() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    Pcre2Pattern(const Pcre2Pattern&) = delete;
    Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;

    // The groups (0 = whole match) of the first match at or after `from`.
    std::optional<std::vector<Group>> search(std::string_view subject, std::size_t from = 0) const {
        // Passing the start offset instead of cutting the subject keeps offsets relative to the
        // whole text and lets lookbehind see what precedes `from`.
        const int count = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                      from, 0, data_, nullptr);
        if (count == PCRE2_ERROR_NOMATCH) {
            return std::nullopt;
        }
        if (count < 0) {
            throw std::runtime_error("pcre2_match failed");
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_);
        std::vector<Group> groups(pcre2_get_ovector_count(data_));
        for (std::size_t i = 0; i < groups.size(); ++i) {
            // count is one more than the highest group that matched, so the first test skips later
            // groups; an unused group before it holds PCRE2_UNSET. For (a)|(b) on "b", count is 3
            // and group 1 stays unmatched.
            if (i < static_cast<std::size_t>(count) && vector[2 * i] != PCRE2_UNSET) {
                groups[i] = {vector[2 * i], vector[2 * i + 1], true};
            }
        }
        return groups;
    }

    // Every match left to right without overlap (none of these patterns can match empty text).
    std::vector<std::vector<Group>> find_all(std::string_view subject) const {
        std::vector<std::vector<Group>> all;
        std::size_t from = 0;
        while (from <= subject.size()) {
            auto groups = search(subject, from);
            if (!groups) {
                break;
            }
            from = (*groups)[0].end;
            all.push_back(std::move(*groups));
        }
        return all;
    }

    std::string replace_all(std::string_view subject, std::string_view replacement) const {
        // Room for twice the subject plus 64 bytes, so 84 for a 10-byte subject. A longer result
        // is an error from PCRE2 and throws instead of being cut.
        std::string out(subject.size() * 2 + 64, '\0');
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                        0, PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr,
                                        reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                                        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc < 0) {
            throw std::runtime_error("pcre2_substitute failed");
        }
        out.resize(length);
        return out;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

// A random text glued from fragments, so that the interesting boundaries come up far more often than in
// random bytes.
inline std::string random_text(std::mt19937& random, const std::vector<std::string_view>& fragments,
                               std::size_t max_fragments) {
    std::uniform_int_distribution<std::size_t> count(1, max_fragments);
    // fragments must not be empty, or size() - 1 would wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) {
        text += fragments[pick(random)];
    }
    return text;
}

} // namespace orvenil::testing
