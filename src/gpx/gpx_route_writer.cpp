/*
 * Builds the whole GPX document as one string, appended front to back, and only then writes it
 * out. Text flows from the point records through the element and attribute helpers, which escape
 * it on the way; tag and attribute names are appended as they are, so they must already be valid.
 * The start tag declares the gpxx prefix that the route points rely on.
 */
#include "gpx/gpx_route_writer.h"

#include "gpx/file_io.h"
#include "gpx/gpx_namespaces.h"
#include "gpx/number_text.h"
#include "gpx/xml_text.h"

#include <string_view>
#include <utility>

namespace orvenil {

namespace {

// Garmin's subclass of a route point that carries no map-routing data.
constexpr std::string_view garmin_user_point_subclass = "000000000000ffffffffffffffffffffffff";

// Element text escapes & < >. Attribute values also escape the double quote, and line breaks and tabs, which
// any XML reader would otherwise fold into blanks.
enum class EscapeFor { text, attribute };

// An empty result means that the character stands for itself, which append_escaped relies on. A
// double quote gives an empty result in element text and &quot; in an attribute.
std::string_view escaped(char c, EscapeFor where) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        break;
    }
    if (where == EscapeFor::text) {
        return {};
    }
    switch (c) {
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    case '\n':
        return "&#10;";
    case '\t':
        return "&#09;";
    default:
        return {};
    }
}

// Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
// above, so none is mistaken for markup.
void append_escaped(std::string& out, std::string_view text, EscapeFor where) {
    for (const char c : xml_safe_text(text)) {
        const std::string_view reference = escaped(c, where);
        if (reference.empty()) {
            out += c;
        } else {
            out += reference;
        }
    }
}

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_escaped(out, value, EscapeFor::attribute);
    out += '"';
}

// An element holding only text; empty text takes the short form "<tag />".
void append_text_element(std::string& out, std::string_view tag, std::string_view text) {
    out += '<';
    out += tag;
    if (text.empty()) {
        out += " />";
        return;
    }
    out += '>';
    append_escaped(out, text, EscapeFor::text);
    out += "</";
    out += tag;
    out += '>';
}

void append_gpx_start_tag(std::string& out) {
    // The attribute's value is a pair, the namespace and then the place of its schema, parted by a
    // blank.
    std::string schema_location{gpx_ns::gpx11};
    schema_location += ' ';
    schema_location += gpx_ns::gpx11_schema;

    out += "<gpx";
    append_attribute(out, "version", "1.1");
    append_attribute(out, "creator", "Orvenil");
    append_attribute(out, "xmlns", gpx_ns::gpx11);
    append_attribute(out, "xmlns:gpxx", gpx_ns::gpxx);
    append_attribute(out, "xmlns:xsi", gpx_ns::xsi);
    append_attribute(out, "xsi:schemaLocation", schema_location);
    out += '>';
}

void append_route_point(std::string& out, const PointRecord& point) {
    out += "<rtept";
    append_attribute(out, "lat", float_text(point.lat));
    append_attribute(out, "lon", float_text(point.lon));
    out += '>';
    append_text_element(out, "name", point.name);
    if (point.has_field(PointField::time) && !point.time.empty()) {
        append_text_element(out, "time", point.time);
    }
    // Tests for presence, not value: a depth of 0 is still written, as 0.0.
    if (point.depth) {
        append_text_element(out, "depth", float_text(*point.depth));
    }
    out += "<extensions><gpxx:RoutePointExtension>";
    append_text_element(out, "gpxx:Subclass", garmin_user_point_subclass);
    out += "</gpxx:RoutePointExtension></extensions>";
    out += "</rtept>";
}

} // namespace

// Inside the parentheses the names mean the parameters, which hide the members, so each argument
// is moved into its member.
GPXRouteExporter::GPXRouteExporter(std::vector<PointRecord> points, std::string route_name)
    : points(std::move(points)), route_name(std::move(route_name)) {}

// Without points the route still gets its name and a closing tag.
std::string GPXRouteExporter::document_text() const {
    std::string out = "<?xml version='1.0' encoding='utf-8'?>\n";
    append_gpx_start_tag(out);
    out += "<metadata>";
    append_text_element(out, "name", route_name);
    out += "</metadata><rte>";
    append_text_element(out, "name", route_name);
    for (const PointRecord& point : points) {
        append_route_point(out, point);
    }
    out += "</rte></gpx>";
    return out;
}

// The text is complete before the writer is called, so an exception while building it leaves an
// existing file untouched.
void GPXRouteExporter::export_file(const std::filesystem::path& filename) const {
    write_file_atomically(filename, to_platform_line_breaks(document_text()));
}

} // namespace orvenil
