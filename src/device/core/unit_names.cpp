/*
 * Turns free text into names a unit accepts and keeps them distinct. A name runs through
 * characters(), shortened() and unique(); when nothing is left of it, generated() makes one from a
 * letter and a counter. Points and routes share the set taken_, so a route name never repeats a
 * point name and the result depends on the order of calls. by_point_ gives a named point its
 * earlier name back.
 */
#include "device/core/unit_names.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace orvenil {

namespace {

// ICU applies the parts from left to right: the Russian rules must come before Any-Latin, which
// would otherwise romanise Cyrillic its own way.
constexpr const char* transliteration = "Russian-Latin/BGN; Any-Latin; Latin-ASCII";

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string text) {
    for (char& c : text) {
        c = upper(c);
    }
    return text;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool allowed(char c, const UnitNameRule& rule) {
    if (!rule.upper_case_only) {
        return c >= 0x20 && c <= 0x7e;
    }
    return (c >= 'A' && c <= 'Z') || is_digit(c) || c == ' ' ||
           rule.extra_characters.find(c) != std::string::npos;
}

// Blanks at the ends removed, runs of blanks made one.
std::string simplified(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) {
        text.resize(length);
    }
    // A cut can end on a blank: "GALS A" cut to 5 leaves one after "GALS".
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

struct UnitNames::Transliteration {
    std::unique_ptr<icu::Transliterator> transliterator;
};

UnitNames::UnitNames(UnitNameRule rule) : rule_(std::move(rule)), transliteration_(new Transliteration) {
    UErrorCode status = U_ZERO_ERROR;
    transliteration_->transliterator.reset(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(transliteration), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliteration_->transliterator) {
        throw std::runtime_error(std::string("ICU не знает транслитерации ") + transliteration + ": " +
                                 u_errorName(status));
    }
}

// Has to stand where Transliteration is complete, since unique_ptr deletes it here.
UnitNames::~UnitNames() = default;

std::string UnitNames::characters(std::string_view utf8) const {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    transliteration_->transliterator->transliterate(text);
    std::string latin;
    text.toUTF8String(latin);
    std::string kept;
    for (char c : latin) {
        // Made blanks before the filter, which would drop them and join the words on either side.
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
        if (rule_.upper_case_only) {
            c = upper(c);
        }
        if (allowed(c, rule_)) {
            kept += c;
        }
    }
    return simplified(kept);
}

// Example for length 6: "TOCHKA12" ends in two digits, so its first 4 characters and "12" give
// "TOCH12". The count of digits stops at the length, so of "12345678" the last six stay.
std::string UnitNames::shortened(std::string name) const {
    const auto length = static_cast<std::size_t>(rule_.length);
    if (name.size() <= length) {
        return name;
    }
    std::size_t digits = 0;
    while (digits < name.size() && digits < length && is_digit(name[name.size() - 1 - digits])) {
        ++digits;
    }
    if (digits == 0) {
        return cut(name, length);
    }
    return name.substr(0, length - digits) + name.substr(name.size() - digits);
}

// Compared in upper case, so "Yama" and "YAMA" clash even where the rule keeps letter case.
bool UnitNames::taken(const std::string& name) const {
    return taken_.count(upper(name)) != 0;
}

void UnitNames::take(const std::string& name) {
    taken_.insert(upper(name));
}

// Each try shortens the name just enough for the number. With length 6 a second "GALS01" first
// becomes "GALS0" and "1", which is taken too, then "GALS02"; a second "YAMA" loses nothing and
// becomes "YAMA1".
std::string UnitNames::unique(const std::string& name) {
    std::string candidate = name;
    for (int number = 1; taken(candidate); ++number) {
        const std::string tail = std::to_string(number);
        const std::size_t room = static_cast<std::size_t>(rule_.length) - std::min(tail.size(), name.size());
        candidate = name.substr(0, std::min(name.size(), room)) + tail;
    }
    take(candidate);
    return candidate;
}

std::string UnitNames::generated(char letter, int& counter, bool keep) {
    std::string name;
    do {
        std::string number = std::to_string(++counter);
        if (number.size() < 3) {
            number.insert(0, 3 - number.size(), '0');
        }
        name = cut(std::string(1, letter) + number, static_cast<std::size_t>(rule_.length));
    } while (taken(name));
    // A name not kept serves only as the base of part names. The counter has moved on all the
    // same, so the next call gives another.
    if (keep) {
        take(name);
    }
    return name;
}

std::string UnitNames::point_name(const std::optional<std::string>& original, double lat, double lon) {
    const auto key = std::make_tuple(original.value_or(std::string()), lat, lon);
    // Points without a name are neither looked up nor stored: two at the same place get two names.
    if (original) {
        if (const auto found = by_point_.find(key); found != by_point_.end()) {
            return found->second;
        }
    }
    const std::string own = original ? shortened(characters(*original)) : std::string();
    std::string name = own.empty() ? generated('T', points_generated_, true) : unique(own);
    if (original) {
        by_point_.emplace(key, name);
    }
    return name;
}

std::vector<std::string> UnitNames::route_names(const std::optional<std::string>& original, int parts) {
    const std::string own = original ? shortened(characters(*original)) : std::string();
    if (parts <= 1) {
        return {own.empty() ? generated('R', routes_generated_, true) : unique(own)};
    }
    const std::string base = own.empty() ? generated('R', routes_generated_, false) : own;
    std::vector<std::string> names;
    for (int number = 1; number <= parts; ++number) {
        const std::string tail = ' ' + std::to_string(number);
        const std::size_t room = static_cast<std::size_t>(rule_.length) - std::min(tail.size(), base.size());
        // For length 6 and "DOROGA" the tail " 1" leaves room for 4: "DORO 1". The inner cut drops
        // a blank left at the end, so the tail's blank is not doubled.
        names.push_back(unique(cut(base.substr(0, std::min(base.size(), room)), room) + tail));
    }
    return names;
}

} // namespace orvenil
