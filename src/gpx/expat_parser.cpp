// One expat parser over a whole text, shared by the readers of GPX files and of the converter's output.

#include "gpx/expat_parser.h"

#include <algorithm>
#include <new>

namespace orvenil {
namespace {

// expat takes a length of type int, and copies what it is given into its own buffer: pieces of this size keep
// that buffer small and in cache.
constexpr std::size_t parse_piece = std::size_t{1} << 20;

// A document may not make the reader open other files or addresses.
int XMLCALL refuse_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
    return XML_STATUS_ERROR;
}

} // namespace

ExpatParser::ExpatParser(void* user, std::optional<char> namespace_separator)
    : parser_(namespace_separator ? XML_ParserCreateNS("UTF-8", *namespace_separator)
                                  : XML_ParserCreate("UTF-8")) {
    if (!parser_) {
        throw std::bad_alloc();
    }
    XML_SetUserData(parser_, user);
    XML_SetExternalEntityRefHandler(parser_, refuse_external_entity);
}

ExpatParser::~ExpatParser() {
    XML_ParserFree(parser_);
}

bool ExpatParser::parse(std::string_view text) {
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(parse_piece, text.size() - offset);
        const bool last = offset + length == text.size();
        if (XML_Parse(parser_, text.data() + offset, static_cast<int>(length), last) != XML_STATUS_OK) {
            if (fault_) {
                std::rethrow_exception(fault_);
            }
            return false;
        }
        offset += length;
    } while (offset < text.size());
    return true;
}

std::string ExpatParser::failure_text() const {
    return std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + " (строка " +
           std::to_string(XML_GetCurrentLineNumber(parser_)) + ", столбец " +
           std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) + ")";
}

} // namespace orvenil
