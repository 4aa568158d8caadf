// libFuzzer target: the lenient reader must survive any bytes. Undecodable text is its one expected
// failure; anything else (a crash, a sanitizer report, another exception) is a fault.

#include "gpx/gpx_reader.h"
#include "gpx/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        orvenil::UniversalGPXParser::parse_gpx_bytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const orvenil::DecodeError&) {
    }
    return 0;
}
