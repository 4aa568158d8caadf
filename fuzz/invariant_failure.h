#pragma once

// How a fuzz target stops at a broken invariant: a line saying which, then abort, which libFuzzer reports as
// a crash and keeps the input of. A long session that keeps meeting one known fault can go on instead: with
// ORVENIL_FUZZ_FINDINGS naming a folder, the input goes there (a few per kind of fault) and the run ends
// quietly, so that the fuzzer keeps looking for other faults.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvenil::fuzz {

// Thrown instead of aborting when findings are kept; the fuzz target's entry catches it.
struct InvariantBroken {};

// The input of the run in progress, for the findings folder; cleared when it goes out of scope.
class CurrentInput {
public:
    explicit CurrentInput(std::span<const std::uint8_t> input);
    ~CurrentInput();
    CurrentInput(const CurrentInput&) = delete;
    CurrentInput& operator=(const CurrentInput&) = delete;
};

[[noreturn]] void invariant_failed(const std::string& what);

// The text is only built when the invariant fails: most runs check thousands of points.
template <typename Describe> void require(bool holds, Describe describe) {
    if (!holds) {
        invariant_failed(describe());
    }
}

inline void require(bool holds, const char* what) {
    if (!holds) {
        invariant_failed(what);
    }
}

} // namespace orvenil::fuzz
