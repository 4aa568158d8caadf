// expat-only FILE: expat alone parses the file, with the reader's configuration (namespace processing, the
// same separator, 1 MB pieces) and no handlers at all, as the floor the sonar conversion is measured against.
// Exit status 0 when the document is well-formed, 1 when not, 2 when the file cannot be read.

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: expat-only FILE\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(size)]); // not zero-filled
    const std::size_t length = std::fread(bytes.get(), 1, static_cast<std::size_t>(size), file);
    std::fclose(file);

    constexpr std::size_t piece = std::size_t{1} << 20;
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '\x01');
    bool well_formed = true;
    std::size_t offset = 0;
    do {
        const std::size_t part = std::min(piece, length - offset);
        const bool last = offset + part == length;
        if (XML_Parse(parser, bytes.get() + offset, static_cast<int>(part), last) != XML_STATUS_OK) {
            well_formed = false;
            break;
        }
        offset += part;
    } while (offset < length);
    XML_ParserFree(parser);
    std::puts(well_formed ? "well-formed" : "not well-formed");
    return well_formed ? 0 : 1;
}
