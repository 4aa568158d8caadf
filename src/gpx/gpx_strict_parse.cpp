#include "gpx/gpx_strict_parse.h"

#include "gpx/gpx_namespaces.h"
#include "gpx/gpx_point_element.h"
#include "gpx/gpx_reader.h"
#include "gpx/memory_hints.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

#include <expat.h>

namespace orvenil {

namespace {

constexpr char namespace_separator = '\x01';
// expat copies what it is given into its own buffer: pieces of this size keep that buffer small and in cache.
constexpr std::size_t parse_piece = std::size_t{1} << 20;

enum class Namespace : std::uint8_t { none, gpx10, gpx11, gpxx, gpxtpx_v1, gpxtpx_v2, other };

// The kinds in the order of the result: all trkpt, then wpt, then rtept.
constexpr std::size_t kind_count = 3;
constexpr std::size_t kind_index(PointKind kind) {
    return static_cast<std::size_t>(kind);
}

enum class Block : std::uint8_t { none, trackpoint_extension, garmin_extension };

struct QualifiedName {
    Namespace ns;
    std::string_view local;
};

Namespace classify_namespace(std::string_view uri) {
    const PrefixTable& table = PrefixTable::standard();
    // Lengths first: most elements of a file share one or two namespaces, so this stays cheap.
    for (auto [known, ns] :
         {std::pair{table.gpx, Namespace::gpx10}, std::pair{gpx_ns::gpx11, Namespace::gpx11},
          std::pair{table.gpxx, Namespace::gpxx}, std::pair{table.gpxtpx, Namespace::gpxtpx_v1},
          std::pair{gpx_ns::gpxtpx_v2, Namespace::gpxtpx_v2}}) {
        if (uri.size() == known.size() && uri == known) {
            return ns;
        }
    }
    return Namespace::other;
}

// expat gives "URI\x01local" for a name in a namespace and "local" for one in none.
QualifiedName split_name(const XML_Char* name) {
    const std::string_view full(name);
    const std::size_t separator = full.find(namespace_separator);
    if (separator == std::string_view::npos) {
        return {Namespace::none, full};
    }
    return {classify_namespace(full.substr(0, separator)), full.substr(separator + 1)};
}

bool is_point_namespace(Namespace ns) {
    return ns == Namespace::none || ns == Namespace::gpx10 || ns == Namespace::gpx11;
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

// A point element being read. The depth counts the elements open below it (1 inside a direct child), which
// tells direct children and the members of its first `extensions` apart.
struct OpenPoint {
    PointElement element;
    PointKind kind = PointKind::trkpt;
    Namespace own_ns = Namespace::none;
    std::size_t record_index = 0;
    std::size_t depth = 0;
    bool extensions_seen = false;
    bool inside_extensions = false;
    Block block = Block::none;
    Namespace block_ns = Namespace::none;

    void open(PointKind point_kind, Namespace ns, std::size_t index) {
        element.reset();
        kind = point_kind;
        own_ns = ns;
        record_index = index;
        depth = 0;
        extensions_seen = false;
        inside_extensions = false;
        block = Block::none;
        block_ns = Namespace::none;
    }
};

class PointStream {
public:
    explicit PointStream(std::size_t text_size);
    ~PointStream();
    PointStream(const PointStream&) = delete;
    PointStream& operator=(const PointStream&) = delete;

    std::optional<std::vector<PointRecord>> parse(std::string_view text);

private:
    static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL on_end(void* user, const XML_Char* name);
    static void XMLCALL on_text(void* user, const XML_Char* text, int length);
    static void XMLCALL on_skipped_entity(void* user, const XML_Char* name, int is_parameter_entity);
    static int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*);

    template <typename Step> void guarded(Step step);
    void start_element(const XML_Char* raw_name, const XML_Char** attributes);
    void end_element();
    void open_point(PointKind kind, Namespace ns, const XML_Char** attributes);
    void close_point(const OpenPoint& point);
    ElementText* track_child(OpenPoint& point, const QualifiedName& name);
    ElementText* direct_child(OpenPoint& point, const QualifiedName& name);
    ElementText* block_child(OpenPoint& point, const QualifiedName& name);
    void capture(ElementText& candidate);
    void stop_capture();
    std::vector<PointRecord> collected();

    XML_Parser parser_ = nullptr;
    std::vector<OpenPoint> open_points_; // slots are reused, so points allocate no new buffers
    std::size_t open_count_ = 0;
    std::size_t document_depth_ = 0;
    std::string* capture_ = nullptr;
    std::array<std::vector<PointRecord>, kind_count> records_;
    // Places of points that gave no record, per kind; removed at the end.
    std::array<std::vector<std::size_t>, kind_count> dropped_;
    std::exception_ptr fault_;
};

PointStream::PointStream(std::size_t text_size) {
    // A track point of a sonar log takes 150 to 400 bytes; the buffer is written once, page by page. Too much
    // room costs only address space, too little a second buffer and a copy.
    std::vector<PointRecord>& track = records_[kind_index(PointKind::trkpt)];
    track.reserve(text_size / 128);
    prefer_huge_pages(track.data(), track.capacity() * sizeof(PointRecord));

    parser_ = XML_ParserCreateNS("UTF-8", namespace_separator); // the last step: nothing throws after it
    if (!parser_) {
        throw std::bad_alloc();
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetSkippedEntityHandler(parser_, on_skipped_entity);
    XML_SetExternalEntityRefHandler(parser_, on_external_entity);
}

PointStream::~PointStream() {
    XML_ParserFree(parser_);
}

std::optional<std::vector<PointRecord>> PointStream::parse(std::string_view text) {
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(parse_piece, text.size() - offset);
        const bool last = offset + length == text.size();
        if (XML_Parse(parser_, text.data() + offset, static_cast<int>(length), last) != XML_STATUS_OK) {
            if (fault_) {
                std::rethrow_exception(fault_);
            }
            return std::nullopt;
        }
        offset += length;
    } while (offset < text.size());
    return collected();
}

// No exception may cross expat's C frames: a fault stops the parser and is thrown again after it.
template <typename Step> void PointStream::guarded(Step step) {
    if (fault_) {
        return; // expat may still deliver a few call-backs after a stop
    }
    try {
        step();
    } catch (...) {
        fault_ = std::current_exception();
        XML_StopParser(parser_, XML_FALSE);
    }
}

void XMLCALL PointStream::on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<PointStream*>(user);
    self->guarded([&] { self->start_element(name, attributes); });
}

void XMLCALL PointStream::on_end(void* user, const XML_Char*) {
    auto* self = static_cast<PointStream*>(user);
    self->guarded([&] { self->end_element(); });
}

void XMLCALL PointStream::on_text(void* user, const XML_Char* text, int length) {
    auto* self = static_cast<PointStream*>(user);
    self->guarded([&] { self->capture_->append(text, static_cast<std::size_t>(length)); });
}

// A reference to an entity that was never declared (possible once the document names an external DTD) or
// to an external entity fails the parse, as ElementTree's "undefined entity" does: the text would be
// incomplete otherwise.
void XMLCALL PointStream::on_skipped_entity(void* user, const XML_Char*, int is_parameter_entity) {
    if (!is_parameter_entity) {
        XML_StopParser(static_cast<PointStream*>(user)->parser_, XML_FALSE);
    }
}

int XMLCALL PointStream::on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
    return XML_STATUS_ERROR;
}

void PointStream::start_element(const XML_Char* raw_name, const XML_Char** attributes) {
    stop_capture();
    const bool below_root = document_depth_ > 0;
    ++document_depth_;
    const QualifiedName name = split_name(raw_name);
    OpenPoint* parent = open_count_ > 0 ? &open_points_[open_count_ - 1] : nullptr;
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
        if (ElementText* candidate = track_child(*parent, name); candidate && !candidate->exists) {
            capture(*candidate);
        }
    }
}

void PointStream::end_element() {
    stop_capture();
    --document_depth_;
    if (open_count_ == 0) {
        return;
    }
    if (open_points_[open_count_ - 1].depth == 0) {
        close_point(open_points_[open_count_ - 1]);
        --open_count_;
        if (open_count_ == 0) {
            return;
        }
    }
    OpenPoint& point = open_points_[open_count_ - 1];
    if (point.depth == 1) {
        point.inside_extensions = false;
    } else if (point.depth == 2) {
        point.block = Block::none;
    }
    --point.depth;
}

void PointStream::open_point(PointKind kind, Namespace ns, const XML_Char** attributes) {
    if (open_count_ == open_points_.size()) {
        open_points_.emplace_back();
    }
    // The record's place is taken at the start tag, so an outer point stays before a point nested in it.
    std::vector<PointRecord>& records = records_[kind_index(kind)];
    OpenPoint& point = open_points_[open_count_];
    point.open(kind, ns, records.size());
    records.emplace_back();
    ++open_count_;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        const std::string_view name(attribute[0]); // a prefixed attribute carries "URI\x01": never matches
        if (name == "lat" && !point.element.has_lat) {
            point.element.has_lat = true;
            point.element.lat.assign(attribute[1]);
        } else if (name == "lon" && !point.element.has_lon) {
            point.element.has_lon = true;
            point.element.lon.assign(attribute[1]);
        }
    }
}

void PointStream::close_point(const OpenPoint& point) {
    auto record = UniversalGPXParser::_extract_point_data(point.element, PrefixTable::standard(), point.kind);
    if (record) {
        records_[kind_index(point.kind)][point.record_index] = std::move(*record);
    } else {
        dropped_[kind_index(point.kind)].push_back(point.record_index);
    }
}

ElementText* PointStream::track_child(OpenPoint& point, const QualifiedName& name) {
    switch (point.depth) {
    case 1:
        return direct_child(point, name);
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
        return nullptr;
    case 3:
        return point.inside_extensions && point.block != Block::none ? block_child(point, name) : nullptr;
    default:
        return nullptr;
    }
}

ElementText* PointStream::direct_child(OpenPoint& point, const QualifiedName& name) {
    PointElement& element = point.element;
    if (name.local == "name") {
        switch (name.ns) {
        case Namespace::none:
            return &element.name(NameSource::plain);
        case Namespace::gpx10:
            return &element.name(NameSource::gpx10);
        case Namespace::gpx11:
            return &element.name(NameSource::gpx11);
        default:
            return nullptr;
        }
    }
    const bool is_depth = name.local == "depth";
    if (is_depth || name.local == "temperature") {
        auto& values = is_depth ? element.depths : element.temperatures;
        ValueSource source;
        if (name.ns == Namespace::gpxx) {
            source = ValueSource::gpxx_child;
        } else if (name.ns == Namespace::gpxtpx_v1) {
            source = ValueSource::gpxtpx_child;
        } else if (name.ns == point.own_ns) {
            source = ValueSource::own_child;
        } else {
            return nullptr;
        }
        return &values[static_cast<std::size_t>(source)];
    }
    if (name.local == "extensions" && name.ns == point.own_ns && !point.extensions_seen) {
        point.extensions_seen = true;
        point.inside_extensions = true;
    }
    return nullptr;
}

ElementText* PointStream::block_child(OpenPoint& point, const QualifiedName& name) {
    if (name.ns != point.block_ns) {
        return nullptr;
    }
    PointElement& element = point.element;
    if (point.block == Block::trackpoint_extension) {
        if (name.local == "depth") {
            return &element.depth(ValueSource::trackpoint_extension);
        }
        if (name.local == "wtemp") {
            return &element.temperature(ValueSource::trackpoint_extension);
        }
    } else {
        if (name.local == "Depth") {
            return &element.depth(ValueSource::garmin_extension);
        }
        if (name.local == "Temperature") {
            return &element.temperature(ValueSource::garmin_extension);
        }
    }
    return nullptr;
}

// Text is wanted only from a candidate element up to its first child element; the handler is installed for
// that span alone, so the white space between all other elements costs no call.
void PointStream::capture(ElementText& candidate) {
    candidate.exists = true;
    capture_ = &candidate.text;
    XML_SetCharacterDataHandler(parser_, on_text);
}

void PointStream::stop_capture() {
    if (capture_) {
        capture_ = nullptr;
        XML_SetCharacterDataHandler(parser_, nullptr);
    }
}

std::vector<PointRecord> PointStream::collected() {
    for (std::size_t kind = 0; kind < kind_count; ++kind) {
        remove_places(records_[kind], dropped_[kind]);
    }
    if (records_[kind_index(PointKind::wpt)].empty() && records_[kind_index(PointKind::rtept)].empty()) {
        return std::move(records_[kind_index(PointKind::trkpt)]);
    }
    std::vector<PointRecord> all;
    std::size_t total = 0;
    for (const auto& records : records_) {
        total += records.size();
    }
    all.reserve(total);
    prefer_huge_pages(all.data(), all.capacity() * sizeof(PointRecord));
    for (auto& records : records_) {
        std::move(records.begin(), records.end(), std::back_inserter(all));
    }
    return all;
}

} // namespace

std::optional<std::vector<PointRecord>> parse_points_strictly(std::string_view text) {
    PointStream stream(text.size());
    return stream.parse(text);
}

} // namespace orvenil
