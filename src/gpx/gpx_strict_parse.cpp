#include "gpx/gpx_strict_parse.h"

#include "gpx/expat_parser.h"
#include "gpx/gpx_namespaces.h"
#include "gpx/gpx_point_element.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include <expat.h>

namespace orvenil {

namespace {

constexpr char namespace_separator = '\x01';
// The smallest point element that gives a record, <wpt lat="1" lon="2"/>, takes 22 bytes, so no text holds
// more points than its size over this.
constexpr std::size_t smallest_point_bytes = 22;

enum class Namespace : std::uint8_t { none, gpx10, gpx11, gpxx, gpxtpx_v1, gpxtpx_v2, other };

enum class Block : std::uint8_t { none, trackpoint_extension, garmin_extension };

struct QualifiedName {
    Namespace ns;
    std::string_view local;
};

Namespace classify_namespace(std::string_view uri) {
    // The most common first; lengths are compared before the texts, so this stays cheap.
    static constexpr std::pair<std::string_view, Namespace> known[] = {
        {gpx_ns::gpx11, Namespace::gpx11},         {gpx_ns::gpxtpx, Namespace::gpxtpx_v1},
        {gpx_ns::gpxx, Namespace::gpxx},           {gpx_ns::gpx10, Namespace::gpx10},
        {gpx_ns::gpxtpx_v2, Namespace::gpxtpx_v2},
    };
    for (const auto& [text, ns] : known) {
        if (uri == text) {
            return ns;
        }
    }
    return Namespace::other;
}

// expat gives "URI\x01local" for a name in a namespace and "local" for one in none.
QualifiedName split_name(const XML_Char* name) {
    const char* const separator = std::strchr(name, namespace_separator);
    if (separator == nullptr) {
        return {Namespace::none, name};
    }
    return {classify_namespace(std::string_view(name, static_cast<std::size_t>(separator - name))),
            separator + 1};
}

bool is_point_namespace(Namespace ns) {
    return ns == Namespace::none || ns == Namespace::gpx10 || ns == Namespace::gpx11;
}

// A text gathered for a point: its slot and where it lies in the parse's text store.
struct GatheredText {
    PointSlot slot;
    std::size_t begin;
    std::size_t length;
};

// A point element being read. Only the innermost open point can still gather texts (a point nested in another
// is neither a direct child of it nor one of its extension blocks), so an open point keeps only where its
// texts begin in the shared store and a few flags. The depth counts the elements open below it (1 inside a
// direct child), which tells direct children and the members of its first `extensions` apart.
struct OpenPoint {
    std::size_t record_index = 0;
    std::size_t first_text = 0; // its texts: gathered_[first_text...]
    std::size_t text_bytes = 0; // and their bytes: texts_[text_bytes...]
    std::size_t depth = 0;
    std::uint32_t filled = 0; // the slots that already had their first candidate
    static_assert(point_slot_count <= 32);
    PointKind kind = PointKind::trkpt;
    Namespace own_ns = Namespace::none;
    Block block = Block::none;
    Namespace block_ns = Namespace::none;
    bool extensions_seen = false;
    bool inside_extensions = false;

    bool has(PointSlot slot) const { return (filled >> static_cast<unsigned>(slot)) & 1u; }
    void fill(PointSlot slot) { filled |= std::uint32_t{1} << static_cast<unsigned>(slot); }
};

// Moves the records for which `comes_first` holds ahead of the others, each group keeping its order, in
// place: halves grouped in turn and joined by a rotation. That is O(n log n) moves at worst and about 2n for
// a few long runs (the usual file: its waypoints, then its routes, then its tracks).
template <typename Iterator, typename Predicate>
Iterator stable_group(Iterator first, Iterator last, Predicate comes_first) {
    while (first != last && comes_first(*first)) {
        ++first;
    }
    while (first != last && !comes_first(*std::prev(last))) {
        --last;
    }
    if (first == last) {
        return first;
    }
    const Iterator middle = first + (last - first) / 2;
    const Iterator left = stable_group(first, middle, comes_first);
    const Iterator right = stable_group(middle, last, comes_first);
    return std::rotate(left, middle, right);
}

// Removes the records at the given places (in any order), keeping the order of the others.
void remove_places(std::vector<PointRecord>& records, std::vector<std::size_t>& places) {
    if (places.empty()) {
        return;
    }
    std::sort(places.begin(), places.end());
    std::size_t kept = places.front();
    std::size_t next_removed = 0;
    for (std::size_t i = places.front(); i < records.size(); ++i) {
        if (next_removed < places.size() && places[next_removed] == i) {
            ++next_removed;
            continue;
        }
        records[kept++] = std::move(records[i]);
    }
    records.resize(kept);
}

class PointStream {
public:
    explicit PointStream(std::size_t text_size);
    PointStream(const PointStream&) = delete;
    PointStream& operator=(const PointStream&) = delete;

    std::optional<std::vector<PointRecord>> parse(std::string_view text);

private:
    static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL on_end(void* user, const XML_Char* name);
    static void XMLCALL on_text(void* user, const XML_Char* text, int length);
    static void XMLCALL on_skipped_entity(void* user, const XML_Char* name, int is_parameter_entity);

    void start_element(const XML_Char* raw_name, const XML_Char** attributes);
    void end_element();
    void open_point(PointKind kind, Namespace ns, const XML_Char** attributes);
    void close_point();
    std::optional<PointSlot> candidate_slot(OpenPoint& point, const QualifiedName& name);
    std::optional<PointSlot> direct_child_slot(OpenPoint& point, const QualifiedName& name);
    std::optional<PointSlot> block_child_slot(const OpenPoint& point, const QualifiedName& name);
    void gather(OpenPoint& point, PointSlot slot, std::string_view text);
    void capture(OpenPoint& point, PointSlot slot);
    void stop_capture();
    std::vector<PointRecord> collected();

    ExpatParser parser_;
    std::vector<OpenPoint> open_points_;
    std::string texts_;                  // the gathered texts of the open points, one after another
    std::vector<GatheredText> gathered_; // where each of them lies
    bool capturing_ = false;             // character data goes to gathered_.back()
    std::size_t document_depth_ = 0;
    std::vector<PointRecord> records_; // every point's place, in the order of the start tags
    std::vector<std::size_t> dropped_; // places of points that gave no record
    PointElement element_;             // reused for each point's extraction
};

PointStream::PointStream(std::size_t text_size) : parser_(this, namespace_separator) {
    // A record's place is taken at its start tag. The list has room for the most points the text can hold, so
    // it never grows by copying (which would need twice the records at once); only the memory the records
    // fill is ever touched.
    records_.reserve(text_size / smallest_point_bytes + 1);
    XML_SetElementHandler(parser_.get(), on_start, on_end);
    XML_SetSkippedEntityHandler(parser_.get(), on_skipped_entity);
}

std::optional<std::vector<PointRecord>> PointStream::parse(std::string_view text) {
    if (!parser_.parse(text)) {
        return std::nullopt;
    }
    return collected();
}

void XMLCALL PointStream::on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<PointStream*>(user);
    self->parser_.guarded([&] { self->start_element(name, attributes); });
}

void XMLCALL PointStream::on_end(void* user, const XML_Char*) {
    auto* self = static_cast<PointStream*>(user);
    self->parser_.guarded([&] { self->end_element(); });
}

void XMLCALL PointStream::on_text(void* user, const XML_Char* text, int length) {
    auto* self = static_cast<PointStream*>(user);
    self->parser_.guarded([&] {
        self->texts_.append(text, static_cast<std::size_t>(length));
        self->gathered_.back().length += static_cast<std::size_t>(length);
    });
}

// A reference to an entity that was never declared (possible once the document names an external DTD) or
// to an external entity fails the parse, as ElementTree's "undefined entity" does: the text would be
// incomplete otherwise.
void XMLCALL PointStream::on_skipped_entity(void* user, const XML_Char*, int is_parameter_entity) {
    if (!is_parameter_entity) {
        static_cast<PointStream*>(user)->parser_.stop();
    }
}

void PointStream::start_element(const XML_Char* raw_name, const XML_Char** attributes) {
    stop_capture();
    // expat keeps some 150 bytes for every open element: a hostile document of nested elements would need
    // many times its own size in memory. Deeper documents count as broken and go to the pattern reader.
    if (document_depth_ == deepest_strict_nesting) {
        parser_.stop();
        return;
    }
    const bool below_root = document_depth_ > 0;
    ++document_depth_;
    const QualifiedName name = split_name(raw_name);
    OpenPoint* parent = open_points_.empty() ? nullptr : &open_points_.back();
    if (parent) {
        ++parent->depth;
    }
    if (below_root && is_point_namespace(name.ns)) {
        if (const auto kind = point_kind_named(name.local)) {
            open_point(*kind, name.ns, attributes);
            return;
        }
    }
    if (parent) {
        if (const auto slot = candidate_slot(*parent, name); slot && !parent->has(*slot)) {
            capture(*parent, *slot);
        }
    }
}

void PointStream::end_element() {
    stop_capture();
    --document_depth_;
    if (open_points_.empty()) {
        return;
    }
    if (open_points_.back().depth == 0) {
        close_point();
        if (open_points_.empty()) {
            return;
        }
    }
    OpenPoint& point = open_points_.back();
    if (point.depth == 1) {
        point.inside_extensions = false;
    } else if (point.depth == 2) {
        point.block = Block::none;
    }
    --point.depth;
}

void PointStream::open_point(PointKind kind, Namespace ns, const XML_Char** attributes) {
    OpenPoint& point = open_points_.emplace_back();
    point.kind = kind;
    point.own_ns = ns;
    point.first_text = gathered_.size();
    point.text_bytes = texts_.size();
    // The record's place is taken at the start tag, so an outer point stays before a point nested in it.
    point.record_index = records_.size();
    records_.emplace_back().type = kind;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        const std::string_view name(attribute[0]); // a prefixed attribute carries "URI\x01": never matches
        if (name == "lat" && !point.has(PointSlot::lat)) {
            gather(point, PointSlot::lat, attribute[1]);
        } else if (name == "lon" && !point.has(PointSlot::lon)) {
            gather(point, PointSlot::lon, attribute[1]);
        }
    }
}

void PointStream::close_point() {
    const OpenPoint& point = open_points_.back();
    element_.clear();
    for (std::size_t i = point.first_text; i < gathered_.size(); ++i) {
        element_.set(gathered_[i].slot,
                     std::string_view(texts_).substr(gathered_[i].begin, gathered_[i].length));
    }
    if (auto record = extract_point_data(element_, point.kind)) {
        records_[point.record_index] = std::move(*record);
    } else {
        dropped_.push_back(point.record_index);
    }
    gathered_.resize(point.first_text);
    texts_.resize(point.text_bytes);
    open_points_.pop_back();
}

std::optional<PointSlot> PointStream::candidate_slot(OpenPoint& point, const QualifiedName& name) {
    switch (point.depth) {
    case 1:
        return direct_child_slot(point, name);
    case 2:
        if (point.inside_extensions) {
            if (name.local == "TrackPointExtension" &&
                (name.ns == Namespace::gpxtpx_v1 || name.ns == Namespace::gpxtpx_v2)) {
                point.block = Block::trackpoint_extension;
                point.block_ns = name.ns;
            } else if (name.ns == Namespace::gpxx &&
                       (name.local == "WaypointExtension" || name.local == "TrackPointExtension")) {
                point.block = Block::garmin_extension;
                point.block_ns = name.ns;
            }
        }
        return std::nullopt;
    case 3:
        if (point.inside_extensions && point.block != Block::none) {
            return block_child_slot(point, name);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The slot of a name or a time child: the first of the three for no namespace, then GPX 1.0, then GPX 1.1.
static_assert(static_cast<int>(PointSlot::name_gpx11) - static_cast<int>(PointSlot::name) == 2 &&
              static_cast<int>(PointSlot::time_gpx11) - static_cast<int>(PointSlot::time) == 2);
std::optional<PointSlot> point_namespace_slot(Namespace ns, PointSlot no_namespace_slot) {
    const auto first = static_cast<std::size_t>(no_namespace_slot);
    switch (ns) {
    case Namespace::none:
        return no_namespace_slot;
    case Namespace::gpx10:
        return static_cast<PointSlot>(first + 1);
    case Namespace::gpx11:
        return static_cast<PointSlot>(first + 2);
    default:
        return std::nullopt;
    }
}

std::optional<PointSlot> PointStream::direct_child_slot(OpenPoint& point, const QualifiedName& name) {
    if (name.local == "time") {
        return point_namespace_slot(name.ns, PointSlot::time);
    }
    if (name.local == "name") {
        return point_namespace_slot(name.ns, PointSlot::name);
    }
    const bool is_depth = name.local == "depth";
    if (is_depth || name.local == "temperature") {
        ValueSource source;
        if (name.ns == Namespace::gpxx) {
            source = ValueSource::gpxx;
        } else if (name.ns == Namespace::gpxtpx_v1) {
            source = ValueSource::gpxtpx;
        } else if (name.ns == point.own_ns) {
            source = ValueSource::own;
        } else {
            return std::nullopt;
        }
        return is_depth ? depth_slot(source) : temperature_slot(source);
    }
    if (name.local == "extensions" && name.ns == point.own_ns && !point.extensions_seen) {
        point.extensions_seen = true;
        point.inside_extensions = true;
    }
    return std::nullopt;
}

std::optional<PointSlot> PointStream::block_child_slot(const OpenPoint& point, const QualifiedName& name) {
    if (name.ns != point.block_ns) {
        return std::nullopt;
    }
    if (point.block == Block::trackpoint_extension) {
        if (name.local == "depth") {
            return depth_slot(ValueSource::trackpoint_extension);
        }
        if (name.local == "wtemp") {
            return temperature_slot(ValueSource::trackpoint_extension);
        }
    } else {
        if (name.local == "Depth") {
            return depth_slot(ValueSource::garmin_extension);
        }
        if (name.local == "Temperature") {
            return temperature_slot(ValueSource::garmin_extension);
        }
    }
    return std::nullopt;
}

void PointStream::gather(OpenPoint& point, PointSlot slot, std::string_view text) {
    point.fill(slot);
    gathered_.push_back({slot, texts_.size(), text.size()});
    texts_.append(text);
}

// Text is wanted only from a candidate element up to its first child element; the handler is installed for
// that span alone, so the white space between all other elements costs no call.
void PointStream::capture(OpenPoint& point, PointSlot slot) {
    gather(point, slot, {});
    capturing_ = true;
    XML_SetCharacterDataHandler(parser_.get(), on_text);
}

void PointStream::stop_capture() {
    if (capturing_) {
        capturing_ = false;
        XML_SetCharacterDataHandler(parser_.get(), nullptr);
    }
}

// The records without the places of dropped points, all trkpt first, then wpt, then rtept.
std::vector<PointRecord> PointStream::collected() {
    remove_places(records_, dropped_);
    const auto wpt_start = stable_group(records_.begin(), records_.end(),
                                        [](const PointRecord& r) { return r.type == PointKind::trkpt; });
    stable_group(wpt_start, records_.end(), [](const PointRecord& r) { return r.type == PointKind::wpt; });
    return std::move(records_);
}

} // namespace

std::optional<std::vector<PointRecord>> parse_points_strictly(std::string_view text) {
    PointStream stream(text.size());
    return stream.parse(text);
}

} // namespace orvenil
