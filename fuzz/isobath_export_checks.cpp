// The three exports of a set of isobaths, each read back: GPX and KML parsed by expat, counting tracks and
// placemarks and reading the track points' positions; GeoJSON parsed by Qt, reading every position.

#include "isobath_export_checks.h"

#include "contours/isobath_export.h"
#include "gpx/expat_parser.h"
#include "gpx/file_io.h"
#include "invariant_failure.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace orvenil::fuzz {

namespace {

// The temporary folder is created on the first call and then shared by every later run in the
// process, so the three export names are reused instead of a new folder being made for each input.
// Being static, it is removed when the process ends normally.
std::filesystem::path export_folder() {
    static const QTemporaryDir folder;
    require(folder.isValid(), "a temporary folder for the exports");
    return std::filesystem::path(folder.path().toStdString());
}

// The path is all the writer is told about the format, so the extension in file_name matters. A
// std::exception from writing or reading back becomes a broken invariant; invariant_failed never
// returns, which is why nothing follows the catch.
std::string exported(const std::vector<Isobath>& lines, const char* file_name) {
    const std::filesystem::path path = export_folder() / file_name;
    try {
        write_isobaths(lines, path);
        return read_file_bytes(path);
    } catch (const std::exception& failure) {
        invariant_failed(std::string("exporting the isobaths to ") + file_name + " fails: " + failure.what());
    }
}

// The limits themselves count as on the globe: 180 and -90 pass. NaN fails, which is how a missing
// or unreadable number from the parsing helpers gets reported.
bool is_position(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lon) <= 180.0 && std::abs(lat) <= 90.0;
}

// What an XML export holds, as expat reads it.
struct XmlTally {
    std::size_t tracks = 0;
    std::size_t track_points = 0;
    std::size_t placemarks = 0;
    // Empty means no bad point was met.
    std::string bad_position; // the first track point off the globe
};

// Expat passes attributes as alternating names and values ended by a null pointer, hence the step
// of two. An absent attribute, or text that does not start with a number, gives NaN.
double attribute_number(const XML_Char** attributes, const char* name) {
    for (std::size_t index = 0; attributes[index] != nullptr; index += 2) {
        if (std::strcmp(attributes[index], name) == 0) {
            const char* text = attributes[index + 1];
            double value = NAN;
            // from_chars ignores the locale, so a decimal comma in the file is not read as a
            // decimal point: "59,5" would give 59.
            const auto result = std::from_chars(text, text + std::strlen(text), value);
            return result.ec == std::errc{} ? value : NAN;
        }
    }
    return NAN;
}

// Expat calls this for each opening tag, with the tally as user data. A bad position is stored for
// check_gpx to report, because failing here could throw through expat's C code.
void XMLCALL tally_element(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& tally = *static_cast<XmlTally*>(user);
    if (std::strcmp(name, "trk") == 0) {
        ++tally.tracks;
    } else if (std::strcmp(name, "Placemark") == 0) {
        ++tally.placemarks;
    } else if (std::strcmp(name, "trkpt") == 0) {
        ++tally.track_points;
        const double lon = attribute_number(attributes, "lon");
        const double lat = attribute_number(attributes, "lat");
        if (!is_position(lon, lat) && tally.bad_position.empty()) {
            tally.bad_position = std::to_string(lon) + ", " + std::to_string(lat);
        }
    }
}

// The parser holds the tally's address, so the tally is declared first and outlives it. The
// handler must be set before parsing, or the counts would stay at zero.
XmlTally parsed_xml(const std::string& text, const char* file_name) {
    XmlTally tally;
    ExpatParser parser(&tally, std::nullopt);
    XML_SetStartElementHandler(parser.get(), tally_element);
    require(parser.parse(text), [&] {
        return std::string(file_name) + " is well-formed XML: " + parser.failure_text() + "\n" + text;
    });
    return tally;
}

std::size_t point_count(const std::vector<Isobath>& lines) {
    std::size_t count = 0;
    for (const Isobath& line : lines) {
        count += line.points.size();
    }
    return count;
}

void check_gpx(const std::vector<Isobath>& lines) {
    const XmlTally tally = parsed_xml(exported(lines, "isobaths.gpx"), "GPX");
    require(tally.tracks == lines.size(), [&] {
        return "the GPX holds one track per isobath: " + std::to_string(tally.tracks) + " for " +
               std::to_string(lines.size());
    });
    // Points are counted wherever they stand in their track, so dropping or repeating a single one
    // breaks the equality.
    require(tally.track_points == point_count(lines), "the GPX holds every point of every isobath");
    require(tally.bad_position.empty(),
            [&] { return "a GPX track point off the globe: " + tally.bad_position; });
}

// KML keeps its coordinates as element text, which the start-tag handler never sees, so only
// placemarks are counted here.
void check_kml(const std::vector<Isobath>& lines) {
    const XmlTally tally = parsed_xml(exported(lines, "isobaths.kml"), "KML");
    require(tally.placemarks == lines.size(), [&] {
        return "the KML holds one placemark per isobath: " + std::to_string(tally.placemarks) + " for " +
               std::to_string(lines.size());
    });
}

// A position is an array of numbers, longitude first; nested arrays are lines or parts of one.
void check_json_positions(const QJsonArray& coordinates, std::size_t& positions) {
    // For [[30, 60], [31, 60]] the outer array's first item is an array, so the call recurses and
    // counts two positions. An empty array counts none, leaving the caller's minimum to catch it.
    if (!coordinates.isEmpty() && coordinates.first().isDouble()) {
        const double lon = coordinates.at(0).toDouble();
        // A lone number, or a second item that is not a number, gives NaN and fails the check
        // below.
        const double lat = coordinates.size() > 1 ? coordinates.at(1).toDouble(NAN) : NAN;
        require(is_position(lon, lat), [&] {
            return "a GeoJSON position off the globe: " + std::to_string(lon) + ", " + std::to_string(lat);
        });
        ++positions;
        return;
    }
    for (const QJsonValue& part : coordinates) {
        require(part.isArray(), "GeoJSON coordinates are arrays down to the numbers");
        check_json_positions(part.toArray(), positions);
    }
}

void check_geojson(const std::vector<Isobath>& lines) {
    const std::string text = exported(lines, "isobaths.geojson");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    require(error.error == QJsonParseError::NoError, [&] {
        return "the GeoJSON parses: " + error.errorString().toStdString() + " at " +
               std::to_string(error.offset) + "\n" + text;
    });
    // A missing or mistyped "features" becomes an empty array, which then fails the count for a
    // non-empty set of lines.
    const QJsonArray features = document.object().value("features").toArray();
    require(static_cast<std::size_t>(features.size()) == lines.size(), [&] {
        return "the GeoJSON holds one feature per isobath: " + std::to_string(features.size()) + " for " +
               std::to_string(lines.size());
    });
    for (qsizetype index = 0; index < features.size(); ++index) {
        const QJsonObject feature = features.at(index).toObject();
        const double depth = feature.value("properties").toObject().value("depth").toDouble(NAN);
        const double expected = lines[static_cast<std::size_t>(index)].depth_m;
        // The tolerance grows with depth: at 100 m it is about 1e-7 m. A missing depth is NaN, for
        // which the comparison is false. Features are matched by index, so they must keep the
        // order of the lines.
        require(std::abs(depth - expected) <= 1e-9 * (1.0 + std::abs(expected)), [&] {
            return "a GeoJSON feature's depth " + std::to_string(depth) + " is its isobath's " +
                   std::to_string(expected);
        });
        std::size_t positions = 0;
        check_json_positions(feature.value("geometry").toObject().value("coordinates").toArray(), positions);
        require(positions >= 2, "a GeoJSON isobath has at least two positions");
    }
}

// A deep lake at a fine interval gives thousands of lines, whose three exports would cost seconds a run;
// every line is written alike, so lines spread evenly over the depths stand for them all.
constexpr std::size_t most_exported_lines = 200;

std::vector<Isobath> export_sample(const std::vector<Isobath>& lines) {
    if (lines.size() <= most_exported_lines) {
        return lines;
    }
    std::vector<Isobath> sample;
    sample.reserve(most_exported_lines);
    for (std::size_t slot = 0; slot < most_exported_lines; ++slot) {
        // Multiplying before dividing makes the last slot land on the last line: with 1000 lines,
        // slot 1 takes index 5 and slot 199 takes 999. Above 200 lines the step exceeds one, so no
        // line is taken twice.
        sample.push_back(lines[slot * (lines.size() - 1) / (most_exported_lines - 1)]);
    }
    return sample;
}

} // namespace

// The checks compare against the sample, not the full set, so all three must be given the same
// lines they export.
void check_isobath_exports(const std::vector<Isobath>& lines) {
    const std::vector<Isobath> sample = export_sample(lines);
    check_gpx(sample);
    check_kml(sample);
    check_geojson(sample);
}

} // namespace orvenil::fuzz
