#pragma once

#include "gpx/point_record.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil::testing {

// A read-shape record as one line, "name|lat|lon|depth|temperature|type" with the shortest round-trip numbers
// and "-" for no value, so expectations read like the data and NaN compares equal to NaN.
inline std::string number_text(std::optional<double> value) {
    if (!value) {
        return "-";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return std::string(buffer, result.ptr);
}

inline std::string point_text(const PointRecord& p) {
    return p.name + "|" + number_text(p.lat) + "|" + number_text(p.lon) + "|" + number_text(p.depth) + "|" +
           number_text(p.temperature) + "|" + std::string(point_kind_text(p.type));
}

inline std::vector<std::string> point_texts(const std::vector<PointRecord>& points) {
    std::vector<std::string> texts;
    for (const auto& p : points) {
        texts.push_back(point_text(p));
    }
    return texts;
}

// The part written the given number of times, for the large hostile inputs.
inline std::string repeated(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

} // namespace orvenil::testing
