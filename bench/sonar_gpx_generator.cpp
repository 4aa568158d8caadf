// sonar-gpx-generator: writes a large, always identical sonar GPX log for the benchmarks.

#include "sonar_gpx_generation.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace orvenil::bench {
namespace {

// Turns command-line switches into SonarGpxOptions and streams the resulting log to a file or
// standard output. main parses everything first, so a bad argument ends the run before an output
// file is opened or truncated. write_gpx then passes each generated chunk straight to the chosen
// stream, so the whole log is not gathered in memory here. The exit status is 0 on success, 1 when
// writing fails and 2 for bad arguments.
constexpr const char* usage_text =
    "usage: sonar-gpx-generator [--size-mb N] [--decimal-comma] [--cp1251]\n"
    "                           [--gpx11-namespace | --no-namespace] [--river] [--out FILE]\n"
    "  --size-mb N         approximate size in MB (10^6 bytes), default 10\n"
    "  --decimal-comma     write lat and lon with a decimal comma\n"
    "  --cp1251            Windows-1251 text and declaration (point names are Cyrillic either way)\n"
    "  --gpx11-namespace   root element in the GPX 1.1 namespace (the default)\n"
    "  --no-namespace      root element in no namespace\n"
    "  --river             a zig-zag survey of a river 100 m wide and 3 km long instead of the lake\n"
    "  --out FILE          output file; standard output when absent\n";

struct Arguments {
    SonarGpxOptions options;
    std::filesystem::path out;
};

bool parse_size_mb(const char* text, std::uint64_t& bytes) {
    char* end = nullptr;
    double megabytes = std::strtod(text, &end);
    // Written as !(x > 0.0) so that NaN, which strtod accepts, is refused along with zero and
    // negatives. The upper limit also stops infinity and keeps the conversion below in range: at
    // most 1e12 bytes.
    if (end == text || *end != '\0' || !(megabytes > 0.0) || megabytes > 1e6) {
        return false;
    }
    // Fractions of a megabyte work: "0.5" gives 500000 bytes.
    bytes = static_cast<std::uint64_t>(megabytes * 1e6);
    return true;
}

bool parse_arguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option that needs a value but comes last matches no branch below and is refused as
        // unknown.
        bool has_value = i + 1 < argc;
        if (arg == "--size-mb" && has_value) {
            if (!parse_size_mb(argv[++i], arguments.options.size_bytes)) {
                return false;
            }
        } else if (arg == "--out" && has_value) {
            arguments.out = argv[++i];
        } else if (arg == "--decimal-comma") {
            arguments.options.decimal_comma = true;
        } else if (arg == "--cp1251") {
            arguments.options.cp1251 = true;
        } else if (arg == "--gpx11-namespace") {
            arguments.options.root_namespace = RootNamespace::gpx11;
        } else if (arg == "--river") {
            arguments.options.river = true;
        } else if (arg == "--no-namespace") {
            // Shares one field with --gpx11-namespace, so the later of the two wins.
            arguments.options.root_namespace = RootNamespace::none;
        } else {
            return false;
        }
    }
    return true;
}

// Writes the file in the generator's chunks; false when any write failed.
bool write_gpx(const SonarGpxOptions& options, std::ostream& out) {
    generate_sonar_gpx(options, [&out](std::string_view chunk) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    });
    // Pushes out buffered bytes so that a late failure, such as a full disk, shows in the state
    // tested next. A failed write leaves the stream failed, so one test covers all chunks.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace
} // namespace orvenil::bench

int main(int argc, char** argv) {
    using namespace orvenil::bench;
    Arguments arguments;
    if (!parse_arguments(argc, argv, arguments)) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    if (arguments.out.empty()) {
#ifdef _WIN32
        // In text mode Windows would turn each \n into \r\n and change the generated bytes.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        std::ios::sync_with_stdio(false);
        if (!write_gpx(arguments.options, std::cout)) {
            std::fputs("sonar-gpx-generator: cannot write to standard output\n", stderr);
            return 1;
        }
        return 0;
    }
    std::ofstream file(arguments.out, std::ios::binary | std::ios::trunc);
    if (!file || !write_gpx(arguments.options, file)) {
        std::cerr << "sonar-gpx-generator: cannot write " << arguments.out.string() << '\n';
        return 1;
    }
    return 0;
}
