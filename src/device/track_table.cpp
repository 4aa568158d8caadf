/*
 * Reads track points from GPX text in one streaming pass and writes them as a CSV table. Expat
 * calls the handlers of TrackReader, which track the element depth to know what is open; a trkpt
 * adds a row, and the elements inside it choose which text is captured into that row. A captured
 * value is stored when its element ends or its first child starts, always into the last row. The
 * finished table is then handed to write_track_csv, which looks over all rows before it settles
 * the columns.
 */
#include "device/track_table.h"

#include "gpx/csv_table_file.h"
#include "gpx/expat_parser.h"
#include "gpx/gpx_namespaces.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"

#include <algorithm>
#include <array>
#include <limits>

#include <expat.h>

namespace orvenil {

namespace {

// Expat puts this between namespace URI and local name. XML 1.0 does not allow the character in a
// document, so the first one found is the separator.
constexpr char namespace_separator = '\x01';

// Temperatures by preference: the water's own, then a plain one, then pygarmin's `atemp`.
constexpr int no_rank = std::numeric_limits<int>::max();

// A lower rank wins. An unknown name gets no_rank, the largest int, which is never less than the
// rank already held, so it is never captured.
int temperature_rank(std::string_view local) {
    if (local == "wtemp") {
        return 0;
    }
    if (local == "temperature" || local == "Temperature") {
        return 1;
    }
    if (local == "atemp") {
        return 2;
    }
    return no_rank;
}

// Both views point into the string Expat passed to the handler and must not be kept after it
// returns; open_point copies the URI for that reason.
struct Name {
    std::string_view uri; // empty for no namespace
    std::string_view local;
};

Name split_name(const XML_Char* raw) {
    const std::string_view full(raw);
    const std::size_t separator = full.find(namespace_separator);
    if (separator == std::string_view::npos) {
        return {{}, full};
    }
    return {full.substr(0, separator), full.substr(separator + 1)};
}

bool is_gpx_namespace(std::string_view uri) {
    return uri.empty() || uri == gpx_ns::gpx10 || uri == gpx_ns::gpx11;
}

// Which value of the open point the text being captured belongs to.
enum class Field { none, elevation, time, depth, temperature };

// Good for one document: the counters are not reset and read() moves the table out. It cannot be
// copied, because the parser holds a pointer to this object.
class TrackReader {
public:
    TrackReader();
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;

    std::optional<TrackTable> read(std::string_view text, std::string& failure);

private:
    static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL on_end(void* user, const XML_Char* name);
    static void XMLCALL on_text(void* user, const XML_Char* text, int length);

    void start_element(const XML_Char* raw_name, const XML_Char** attributes);
    void end_element();
    void open_point(std::string_view uri, const XML_Char** attributes);
    Field point_child(const Name& name);
    void store_captured();

    ExpatParser parser_;
    TrackTable table_;
    // The root element has depth 1, which leaves 0 free to mean that nothing is open.
    std::size_t depth_ = 0;
    // Depths of the open track, segment and point (0: none open) and their counts.
    std::size_t track_depth_ = 0;
    std::size_t segment_depth_ = 0;
    std::size_t point_depth_ = 0;
    std::size_t tracks_ = 0;
    std::size_t segments_in_track_ = 0;
    std::string point_uri_;
    // Depth of the point's first `extensions` while it is open.
    std::size_t extensions_depth_ = 0;
    bool extensions_seen_ = false;
    bool elevation_seen_ = false;
    bool time_seen_ = false;
    bool depth_seen_ = false;
    int temperature_rank_ = no_rank;
    // The rank of the temperature being captured; it becomes temperature_rank_ only when the value
    // is stored.
    int captured_rank_ = no_rank;
    Field capture_ = Field::none;
    std::size_t capture_depth_ = 0;
    std::string text_;
};

TrackReader::TrackReader() : parser_(this, namespace_separator) {
    XML_SetElementHandler(parser_.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser_.get(), on_text);
}

std::optional<TrackTable> TrackReader::read(std::string_view text, std::string& failure) {
    // Expat reports a document without a root element as an error, so blank output is answered
    // before parsing.
    if (strip_unicode_space(text).empty()) {
        return TrackTable{};
    }
    if (!parser_.parse(text)) {
        failure = "вывод pygarmin не является документом GPX: " + parser_.failure_text();
        return std::nullopt;
    }
    return std::move(table_);
}

void XMLCALL TrackReader::on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<TrackReader*>(user);
    // Expat is C code, through which no exception may pass, so the work of each handler runs
    // inside guarded().
    self->parser_.guarded([&] { self->start_element(name, attributes); });
}

void XMLCALL TrackReader::on_end(void* user, const XML_Char*) {
    auto* self = static_cast<TrackReader*>(user);
    self->parser_.guarded([&] { self->end_element(); });
}

void XMLCALL TrackReader::on_text(void* user, const XML_Char* text, int length) {
    auto* self = static_cast<TrackReader*>(user);
    // Expat may deliver one text in several pieces, so they are appended; text outside a capture
    // is dropped.
    if (self->capture_ != Field::none) {
        self->parser_.guarded([&] { self->text_.append(text, static_cast<std::size_t>(length)); });
    }
}

void TrackReader::start_element(const XML_Char* raw_name, const XML_Char** attributes) {
    ++depth_;
    // In <ele>12<x/>5</ele> the start of x stores 12 and ends the capture, so the 5 is ignored.
    // Storing comes before point_child, which relies on the seen flags being up to date.
    if (capture_ != Field::none) {
        store_captured(); // a value is the text before its first child element
        capture_ = Field::none;
    }
    const Name name = split_name(raw_name);
    // Inside a point only its values matter: a trk, trkseg or trkpt nested there opens nothing and
    // adds no row.
    if (point_depth_ != 0) {
        if (const Field field = point_child(name); field != Field::none) {
            capture_ = field;
            capture_depth_ = depth_;
            captured_rank_ = field == Field::temperature ? temperature_rank(name.local) : no_rank;
            text_.clear();
        }
        return;
    }
    if (!is_gpx_namespace(name.uri)) {
        return;
    }
    if (name.local == "trk" && track_depth_ == 0) {
        track_depth_ = depth_;
        ++tracks_;
        segments_in_track_ = 0;
    } else if (name.local == "trkseg" && track_depth_ != 0 && segment_depth_ == 0) {
        segment_depth_ = depth_;
        ++segments_in_track_;
    } else if (name.local == "trkpt") {
        open_point(name.uri, attributes);
    }
}

void TrackReader::end_element() {
    // depth_ is still that of the closing element until the last line, so each comparison asks
    // whether this element is the one that was opened. No test matches a depth of 0, as depth_ is
    // at least 1 here.
    if (capture_ != Field::none && depth_ == capture_depth_) {
        store_captured();
        capture_ = Field::none;
    }
    if (depth_ == extensions_depth_) {
        extensions_depth_ = 0;
    }
    if (depth_ == point_depth_) {
        point_depth_ = 0;
    } else if (depth_ == segment_depth_) {
        segment_depth_ = 0;
    } else if (depth_ == track_depth_) {
        track_depth_ = 0;
    }
    --depth_;
}

// Adds the row and resets everything kept per point, so that no seen flag or rank of the previous
// point blocks a value of this one.
void TrackReader::open_point(std::string_view uri, const XML_Char** attributes) {
    TrackPointRow& row = table_.points.emplace_back();
    if (track_depth_ != 0) {
        row.track = tracks_;
    }
    if (segment_depth_ != 0) {
        row.segment = segments_in_track_;
    }
    point_depth_ = depth_;
    point_uri_.assign(uri);
    extensions_depth_ = 0;
    extensions_seen_ = false;
    elevation_seen_ = time_seen_ = depth_seen_ = false;
    temperature_rank_ = no_rank;
    // Expat passes names and values in turn, ended by a null pointer.
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        const std::string_view attribute_name(attribute[0]); // a prefixed attribute carries "URI\x01"
        if (attribute_name == "lat" && !row.latitude) {
            row.latitude = parse_real(attribute[1]);
        } else if (attribute_name == "lon" && !row.longitude) {
            row.longitude = parse_real(attribute[1]);
        }
    }
}

// Decides whether an element just opened in the point is to be captured, and also notes the
// opening of the first extensions. With the point at depth 4, ele must be at 5 and in the point's
// own namespace; once extensions is open at 5, a depth element counts at 6, 7 or deeper. Depth and
// temperature go by local name alone, in any namespace.
Field TrackReader::point_child(const Name& name) {
    const bool direct = depth_ == point_depth_ + 1;
    const bool in_extensions = extensions_depth_ != 0;
    if (direct && name.uri == point_uri_) {
        if (name.local == "ele" && !elevation_seen_) {
            return Field::elevation;
        }
        if (name.local == "time" && !time_seen_) {
            return Field::time;
        }
        if (name.local == "extensions" && !extensions_seen_) {
            extensions_seen_ = true;
            extensions_depth_ = depth_;
            return Field::none;
        }
    }
    if (!direct && !in_extensions) {
        return Field::none;
    }
    if ((name.local == "depth" || name.local == "Depth") && !depth_seen_) {
        return Field::depth;
    }
    // Strictly less, so the first of equal rank stays. With atemp 21 followed by wtemp 8, rank 0
    // beats 2 and the row ends with 8; in the other order atemp is not captured.
    if (temperature_rank(name.local) < temperature_rank_) {
        return Field::temperature;
    }
    return Field::none;
}

// Marks the value as seen even when its text is no number, so a later element of the same name
// does not replace it.
void TrackReader::store_captured() {
    TrackPointRow& row = table_.points.back();
    switch (capture_) {
    case Field::elevation:
        elevation_seen_ = true;
        row.elevation = parse_real(text_);
        break;
    case Field::time:
        time_seen_ = true;
        // The time stays text: only the white space around it goes, and its format is not checked.
        row.time.assign(strip_unicode_space(text_));
        break;
    case Field::depth:
        depth_seen_ = true;
        row.depth = parse_real(text_);
        break;
    case Field::temperature:
        temperature_rank_ = captured_rank_;
        row.temperature = parse_real(text_);
        break;
    case Field::none:
        break;
    }
}

} // namespace

bool TrackTable::has_water_values() const {
    return std::any_of(points.begin(), points.end(),
                       [](const TrackPointRow& row) { return row.depth || row.temperature; });
}

std::optional<TrackTable> read_track_table(std::string_view gpx_text, std::string& failure) {
    TrackReader reader;
    return reader.read(gpx_text, failure);
}

void write_track_csv(const TrackTable& table, const std::filesystem::path& path) {
    CsvTableFile csv(path, write_float_text);
    // Settled once, before the header, so that the header and every row have the same number of
    // fields.
    const bool water = table.has_water_values();
    for (const char* column : {"track", "segment", "latitude", "longitude", "elevation", "time"}) {
        csv.field(column);
    }
    if (water) {
        csv.field("depth");
        csv.field("temperature");
    }
    csv.end_row();
    // 0 means outside any track or segment and gives an empty cell.
    const auto number_or_empty = [&csv](std::size_t number) {
        csv.field(number == 0 ? std::string() : std::to_string(number));
    };
    for (const TrackPointRow& row : table.points) {
        number_or_empty(row.track);
        number_or_empty(row.segment);
        csv.number_field(row.latitude);
        csv.number_field(row.longitude);
        csv.number_field(row.elevation);
        csv.field(row.time);
        if (water) {
            csv.number_field(row.depth);
            csv.number_field(row.temperature);
        }
        csv.end_row();
    }
    // Comes after the last row: an exception before this point leaves the function without a
    // commit.
    csv.commit();
}

} // namespace orvenil
