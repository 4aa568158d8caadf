#pragma once

// Runs a program as a child process with an argument vector (never through a shell), its standard output and
// error captured together in a file, within a time limit; the caller may cancel it.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvenil {

struct ChildRun {
    std::filesystem::path program;
    std::vector<std::string> args; // UTF-8, after the program
    std::filesystem::path output;  // receives standard output and error
    std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
    const std::atomic<bool>* cancel = nullptr;
};

enum class ChildEnd {
    exited,    // ended by itself; exit_code holds its status
    killed,    // ended by a signal it did not ask for (killed from outside, crashed)
    timed_out, // still running at the time limit: stopped, with its children
    cancelled, // stopped on request
    not_started,
};

struct ChildOutcome {
    ChildEnd end = ChildEnd::not_started;
    int exit_code = -1;
    std::string output;  // what it printed, as far as it got
    std::string failure; // why it did not start
};

// Waits until the program ends or is stopped. On POSIX it runs in a process group of its own, so that a
// stop ends whatever it started too, and with a UTF-8 locale, so that a Java program reads its arguments as
// the UTF-8 they are.
ChildOutcome run_child(const ChildRun& run);

} // namespace orvenil
