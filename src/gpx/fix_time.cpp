#include "gpx/fix_time.h"

#include <charconv>
#include <chrono>
#include <cstddef>
#include <system_error>

namespace orvenil {

namespace {

constexpr int seconds_per_minute = 60;
constexpr int seconds_per_hour = 60 * seconds_per_minute;
constexpr double seconds_per_day = 24.0 * seconds_per_hour;

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view without_surrounding_xml_space(std::string_view text) {
    while (!text.empty() && is_xml_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_xml_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// The text of a time read from the left; each step takes its part only when the text goes on with it.
class TimeText {
public:
    explicit TimeText(std::string_view text) : rest_(text) {}

    bool at_end() const { return rest_.empty(); }

    // A number of exactly `digits` ASCII digits (unsigned, so no sign is taken).
    std::optional<unsigned> number(std::size_t digits) {
        if (rest_.size() < digits) {
            return std::nullopt;
        }
        unsigned value = 0;
        const char* const end = rest_.data() + digits;
        const auto [stop, error] = std::from_chars(rest_.data(), end, value);
        if (error != std::errc{} || stop != end) {
            return std::nullopt;
        }
        rest_.remove_prefix(digits);
        return value;
    }

    // The character, in either case for a letter.
    bool take(char wanted) {
        if (rest_.empty() || lower_ascii(rest_.front()) != wanted) {
            return false;
        }
        rest_.remove_prefix(1);
        return true;
    }

    // The sign of a zone offset: +1 or -1, or 0 when none comes next.
    int take_sign() {
        if (take('+')) {
            return 1;
        }
        return take('-') ? -1 : 0;
    }

    // ".ddd" as a fraction of a second: 0 when no point comes next, nothing for a point without digits.
    std::optional<double> fraction() {
        if (rest_.empty() || rest_.front() != '.') {
            return 0.0;
        }
        std::size_t length = 1;
        while (length < rest_.size() && is_ascii_digit(rest_[length])) {
            ++length;
        }
        if (length == 1) {
            return std::nullopt;
        }
        double value = 0.0;
        const char* const end = rest_.data() + length;
        const auto [stop, error] = std::from_chars(rest_.data(), end, value);
        if (error != std::errc{} || stop != end) {
            return std::nullopt;
        }
        rest_.remove_prefix(length);
        return value;
    }

    std::size_t left() const { return rest_.size(); }

private:
    std::string_view rest_;
};

// YYYY-MM-DD as days since 1970-01-01; nothing for a day the calendar does not have.
std::optional<double> read_day(TimeText& text) {
    const auto year = text.number(4);
    if (!year || !text.take('-')) {
        return std::nullopt;
    }
    const auto month = text.number(2);
    if (!month || !text.take('-')) {
        return std::nullopt;
    }
    const auto day = text.number(2);
    if (!day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)},
                                           std::chrono::month{*month}, std::chrono::day{*day}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return static_cast<double>(std::chrono::sys_days{date}.time_since_epoch().count());
}

// hh:mm:ss with its fraction as seconds since the day's start.
std::optional<double> read_clock(TimeText& text) {
    const auto hour = text.number(2);
    if (!hour || *hour > 23 || !text.take(':')) {
        return std::nullopt;
    }
    const auto minute = text.number(2);
    if (!minute || *minute > 59 || !text.take(':')) {
        return std::nullopt;
    }
    const auto second = text.number(2);
    if (!second || *second > 59) {
        return std::nullopt;
    }
    const auto fraction = text.fraction();
    if (!fraction) {
        return std::nullopt;
    }
    return static_cast<double>(*hour * seconds_per_hour + *minute * seconds_per_minute + *second) + *fraction;
}

// The zone up to the end of the text as seconds ahead of UTC: Z, ±hh, ±hh:mm, ±hhmm or nothing at all (UTC).
std::optional<int> read_zone_offset(TimeText& text) {
    if (text.at_end()) {
        return 0;
    }
    if (text.take('z')) {
        return text.at_end() ? std::optional(0) : std::nullopt;
    }
    const int sign = text.take_sign();
    const auto hours = sign != 0 ? text.number(2) : std::nullopt;
    if (!hours || *hours > 23) {
        return std::nullopt;
    }
    unsigned minutes = 0;
    if (!text.at_end()) {
        text.take(':');
        const auto written = text.left() == 2 ? text.number(2) : std::nullopt;
        if (!written || *written > 59) {
            return std::nullopt;
        }
        minutes = *written;
    }
    return sign * static_cast<int>(*hours * seconds_per_hour + minutes * seconds_per_minute);
}

} // namespace

std::optional<double> parse_fix_time(std::string_view text) {
    TimeText time(without_surrounding_xml_space(text));
    const auto day = read_day(time);
    if (!day || !time.take('t')) {
        return std::nullopt;
    }
    const auto clock = read_clock(time);
    if (!clock) {
        return std::nullopt;
    }
    const auto offset = read_zone_offset(time);
    if (!offset) {
        return std::nullopt;
    }
    return *day * seconds_per_day + *clock - *offset;
}

} // namespace orvenil
