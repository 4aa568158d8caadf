// libFuzzer target: the lake bottom from any soundings and settings. The bytes choose the settings and the
// files (plausible lakes and hostile values, see bottom_fuzz_case.h); the map must then keep its invariants
// (bottom_invariants.h) and its isobaths must export to well-formed files. No exception may escape: the
// settings are checked before anything is sized by them, and a case holds a few thousand points at most, so
// even std::bad_alloc is a fault here.

#include "bottom_fuzz_case.h"
#include "bottom_invariants.h"
#include "invariant_failure.h"
#include "isobath_export_checks.h"

#include "contours/bottom_map.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

void run_case(const std::uint8_t* data, std::size_t size) {
    using namespace orvenil;
    FuzzedDataProvider bytes(data, size);
    const fuzz::BottomFuzzCase fuzz_case = fuzz::fuzzed_bottom_case(bytes);
    try {
        const std::vector<SoundingFile> files = fuzz_case.files();
        const BottomMap map = make_bottom_map(files, fuzz_case.settings);
        fuzz::check_bottom_map(fuzz_case, map);
        if (!map.isobaths.lines.empty()) {
            fuzz::check_isobath_exports(map.isobaths.lines);
        }
    } catch (const std::exception& failure) {
        fuzz::invariant_failed(std::string("an exception escaped: ") + failure.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const orvenil::fuzz::CurrentInput input({data, size});
    try {
        run_case(data, size);
    } catch (const orvenil::fuzz::InvariantBroken&) {
        // Kept in the findings folder; the fuzzer goes on.
    }
    return 0;
}
