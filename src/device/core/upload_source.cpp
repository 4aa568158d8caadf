/*
 * Reads a GPX text in one pass of expat into the routes and waypoints of an UploadSource. The
 * static callbacks pass events on to start_element and end_element, which know their place from
 * the depth of the open element and the depths at which a route or point began. A name or
 * elevation gathers in text_ and is stored when its element ends. A point without valid
 * coordinates or a failed parse gives a reason in `failure` and no partial result.
 */
#include "device/core/upload_source.h"

#include "gpx/expat_parser.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"

#include <algorithm>
#include <cmath>

#include <expat.h>

namespace orvenil {

namespace {

// Names are read without namespace processing, so that a Garmin prefix used without its declaration (as
// many files do) does not make the file unreadable. A GPX element is one without a prefix; prefixed elements
// are extensions.
bool is_gpx_element(std::string_view name, std::string_view local) {
    return name == local;
}

std::optional<std::string> name_of(const std::string& text) {
    const std::string_view stripped = strip_unicode_space(text);
    // A name of nothing but spaces counts as none.
    if (stripped.empty()) {
        return std::nullopt;
    }
    return std::string(stripped);
}

// Serves one document: read() moves source_ out, and nothing sets the depths back for a second
// one.
class UploadReader {
public:
    // Names are read without namespace processing (see is_gpx_element).
    UploadReader() : parser_(this, std::nullopt) {
        XML_SetElementHandler(parser_.get(), on_start, on_end);
        XML_SetCharacterDataHandler(parser_.get(), on_text);
    }
    UploadReader(const UploadReader&) = delete;
    UploadReader& operator=(const UploadReader&) = delete;

    std::optional<UploadSource> read(std::string_view text, std::string& failure);

private:
    // Where the text being captured goes.
    enum class Field { none, route_name, point_name, elevation };

    static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<UploadReader*>(user);
        // Expat is C code and no exception may unwind through it, so work that can throw goes
        // through guarded().
        self->parser_.guarded([&] { self->start_element(name, attributes); });
    }
    static void XMLCALL on_end(void* user, const XML_Char*) {
        auto* self = static_cast<UploadReader*>(user);
        self->parser_.guarded([&] { self->end_element(); });
    }
    static void XMLCALL on_text(void* user, const XML_Char* text, int length) {
        auto* self = static_cast<UploadReader*>(user);
        if (self->capture_ != Field::none) {
            // Expat may hand over the text of one element in several pieces, hence the append.
            self->parser_.guarded([&] { self->text_.append(text, static_cast<std::size_t>(length)); });
        }
    }
    void start_element(const XML_Char* raw_name, const XML_Char** attributes);
    void end_element();
    void open_point(const XML_Char** attributes);
    void store_captured();
    void refuse(std::string reason) {
        refusal_ = std::move(reason);
        parser_.stop();
    }

    ExpatParser parser_;
    std::string refusal_;
    UploadSource source_;
    // Depth of the open element, 1 for the root. The route and point depths hold the depth at
    // which theirs was opened, 0 while none is open.
    std::size_t depth_ = 0;
    std::size_t route_depth_ = 0;
    std::size_t point_depth_ = 0;
    // Points into a vector of source_. It stays valid because no further point is added until the
    // end of this one clears it.
    UploadPoint* point_ = nullptr;
    Field capture_ = Field::none;
    std::size_t capture_depth_ = 0;
    std::string text_;
};

std::optional<UploadSource> UploadReader::read(std::string_view text, std::string& failure) {
    const bool parsed = parser_.parse(text);
    // Asked before `parsed`, so that a stop made by refuse() reports its own reason and not that
    // of a broken document.
    if (!refusal_.empty()) {
        failure = refusal_;
        return std::nullopt;
    }
    if (!parsed) {
        failure = "файл не является документом GPX: " + parser_.failure_text();
        return std::nullopt;
    }
    return std::move(source_);
}

void UploadReader::start_element(const XML_Char* raw_name, const XML_Char** attributes) {
    ++depth_;
    const std::string_view name(raw_name);
    if (point_depth_ != 0) {
        // Only direct children of the point matter, so an extension with many elements inside is
        // counted once.
        if (depth_ != point_depth_ + 1) {
            return;
        }
        // The first name that is not blank stays; a later one falls through to the count of other
        // data. Elevations go the same way.
        if (is_gpx_element(name, "name") && !point_->name) {
            capture_ = Field::point_name;
        } else if (is_gpx_element(name, "ele") && !point_->elevation) {
            capture_ = Field::elevation;
        } else {
            ++(route_depth_ != 0 ? source_.other_route_point_data : source_.other_waypoint_data);
            return;
        }
        capture_depth_ = depth_;
        text_.clear();
        return;
    }
    // Direct children of the route only; those other than a point or the name are passed over
    // without being counted.
    if (route_depth_ != 0 && depth_ == route_depth_ + 1) {
        if (is_gpx_element(name, "rtept")) {
            point_ = &source_.routes.back().points.emplace_back();
            open_point(attributes);
        } else if (is_gpx_element(name, "name") && !source_.routes.back().name) {
            capture_ = Field::route_name;
            capture_depth_ = depth_;
            text_.clear();
        }
    } else if (route_depth_ == 0 && depth_ == 2 && is_gpx_element(name, "rte")) {
        // Depth 2 is a child of the root element; a route or waypoint nested deeper is ignored.
        source_.routes.emplace_back();
        route_depth_ = depth_;
    } else if (route_depth_ == 0 && depth_ == 2 && is_gpx_element(name, "wpt")) {
        point_ = &source_.waypoints.emplace_back();
        open_point(attributes);
    }
}

void UploadReader::end_element() {
    if (capture_ != Field::none && depth_ == capture_depth_) {
        store_captured();
        capture_ = Field::none;
    }
    if (depth_ == point_depth_) {
        point_depth_ = 0;
        point_ = nullptr;
    } else if (depth_ == route_depth_) {
        route_depth_ = 0;
    }
    // Lowered last, because the comparisons above need the depth that start_element recorded for
    // this element.
    --depth_;
}

void UploadReader::open_point(const XML_Char** attributes) {
    point_depth_ = depth_;
    std::optional<double> lat;
    std::optional<double> lon;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        const std::string_view attribute_name(attribute[0]);
        if (attribute_name == "lat") {
            lat = comma_to_dot(std::string_view(attribute[1]));
        } else if (attribute_name == "lon") {
            lon = comma_to_dot(std::string_view(attribute[1]));
        }
    }
    // Written as negations so that NaN, which fails both comparisons, is refused too; exactly 90
    // and 180 pass. One such point refuses the whole file.
    if (!lat || !lon || !(std::fabs(*lat) <= 90.0) || !(std::fabs(*lon) <= 180.0)) {
        refuse("у точки в строке " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) +
               " нет верных координат lat и lon");
        return;
    }
    point_->lat = *lat;
    point_->lon = *lon;
}

void UploadReader::store_captured() {
    switch (capture_) {
    case Field::route_name:
        source_.routes.back().name = name_of(text_);
        break;
    case Field::point_name:
        point_->name = name_of(text_);
        break;
    case Field::elevation:
        // An elevation that is no finite number is left out and the point stays, unlike one with
        // bad coordinates.
        if (const std::optional<double> value = comma_to_dot(std::string_view(text_));
            value && std::isfinite(*value)) {
            point_->elevation = value;
        }
        break;
    case Field::none:
        break;
    }
}

} // namespace

std::optional<UploadSource> read_upload_source(std::string_view gpx_text, std::string& failure) {
    UploadReader reader;
    return reader.read(gpx_text, failure);
}

} // namespace orvenil
