/*
 * Builds the GPX text of a finished copy by appending to one string. Waypoints and route points go
 * through append_point, which takes the padded length and the elevation switch from the copy; all
 * names go through append_name, which is where text gets escaped.
 */
#include "device/core/unit_copy_writer.h"

#include "gpx/number_text.h"

namespace orvenil {

namespace {

void append_escaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Pads before escaping, so the length counts the name's own bytes: "A&B" at 6 gets three blanks,
// although its ampersand then grows to five characters. A longer name is not cut.
void append_name(std::string& out, std::string name, int padded_length) {
    if (name.size() < static_cast<std::size_t>(padded_length)) {
        name.resize(static_cast<std::size_t>(padded_length), ' ');
    }
    out += "<name>";
    append_escaped(out, name);
    out += "</name>";
}

void append_point(std::string& out, const char* element, const UploadPoint& point, const UnitCopy& copy) {
    out += '<';
    out += element;
    out += " lat=\"";
    append_float_text(out, point.lat);
    out += "\" lon=\"";
    append_float_text(out, point.lon);
    out += "\">";
    // The GPX 1.1 schema wants the elevation before the name.
    if (copy.with_elevation && point.elevation) {
        out += "<ele>";
        append_float_text(out, *point.elevation);
        out += "</ele>";
    }
    // A point without a name still gets the element, filled with blanks up to the padded length.
    append_name(out, point.name.value_or(std::string()), copy.padded_length);
    out += "</";
    out += element;
    out += ">\n";
}

} // namespace

std::string unit_copy_gpx(const UnitCopy& copy) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n";
    for (const UploadPoint& waypoint : copy.waypoints) {
        append_point(out, "wpt", waypoint, copy);
    }
    for (const UploadRoute& route : copy.routes) {
        out += "<rte>";
        // Length 0 leaves route names unpadded.
        append_name(out, route.name.value_or(std::string()), 0);
        out += '\n';
        for (const UploadPoint& point : route.points) {
            append_point(out, "rtept", point, copy);
        }
        out += "</rte>\n";
    }
    out += "</gpx>\n";
    return out;
}

} // namespace orvenil
