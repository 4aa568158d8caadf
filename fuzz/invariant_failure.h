#pragma once

// How a fuzz target stops at a broken invariant: a line saying which, then abort, which libFuzzer reports as
// a crash and keeps the input of.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvenil::fuzz {

[[noreturn]] inline void invariant_failed(const std::string& what) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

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
