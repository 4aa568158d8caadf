// A stand-in for the pygarmin converter in tests. It acts out the scenario file named by the environment
// variable ORVENIL_FAKE_PYGARMIN_SCENARIO, one step per line, whatever its arguments are:
//
//   stdout TEXT                  write TEXT to standard output (no line feed added)
//   stderr TEXT                  write TEXT to standard error
//   stdout-repeat COUNT TEXT     write TEXT COUNT times to standard output (stderr-repeat likewise)
//   write-file-arg N TEXT        write TEXT into the file named by argument N (argv[N])
//   write-file PATH TEXT         write TEXT into PATH
//   record-args PATH             write the arguments after the program name to PATH, one a line
//   append-args PATH             add one line to PATH: the arguments after the program name, blank-separated
//   unit NAME                    answer `protocols` and `info` (the command after -p PORT) as the unit NAME
//                                does and end with status 0; any other command goes on with the next step.
//                                Units: d108-291 (the GPSMAP 76S class the real converter was measured
//                                against), d103 (6-character idents, D201 route headers), a200 (A200 routes)
//   record-file-arg N PATH       copy the file named by argument N to PATH
//   sleep MS                     wait MS milliseconds
//   wait-file PATH               wait until PATH exists (a test creates it when it has seen what it wants)
//   signal N                     end by raising signal N (SIGTERM 15, SIGKILL 9, SIGSEGV 11...)
//   stdout-lines-until-sigint MS TEXT
//                                write TEXT to standard output every MS milliseconds until SIGINT arrives,
//                                then go on with the next step
//   wait-sigint                  wait until SIGINT arrives
//   ignore-sigint PATH           from now on SIGINT does not stop the run; each one adds a line to PATH
//                                (POSIX; on Windows it is only ignored)
//   wait-file PATH               wait until PATH exists
//   append-file PATH TEXT        add TEXT at the end of PATH
//   record-pid PATH              write the process id to PATH
//   exit N                       end with status N (the default is 0)
//
// TEXT is taken byte for byte after one blank, with the escapes \xNN, \r, \n, \t and \\.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) {
    interrupted = 1;
}

#ifndef _WIN32
char sigint_record_path[4096];

// Only async-signal-safe calls here.
extern "C" void on_ignored_interrupt(int) {
    const int file = ::open(sigint_record_path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (file >= 0) {
        [[maybe_unused]] const auto written = ::write(file, "SIGINT\n", 7);
        ::close(file);
    }
}
#endif

void ignore_interrupts([[maybe_unused]] const std::string& record_path) {
#ifdef _WIN32
    std::signal(SIGINT, SIG_IGN);
#else
    record_path.copy(sigint_record_path, sizeof sigint_record_path - 1);
    std::signal(SIGINT, on_ignored_interrupt);
#endif
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char kind = text[++i];
        if (kind == 'r') {
            bytes += '\r';
        } else if (kind == 'n') {
            bytes += '\n';
        } else if (kind == 't') {
            bytes += '\t';
        } else if (kind == 'x' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            bytes += kind;
        }
    }
    return bytes;
}

// The first word of a step and the rest after one blank.
std::pair<std::string, std::string> split_word(const std::string& line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return {line, {}};
    }
    return {line.substr(0, blank), line.substr(blank + 1)};
}

void write_bytes(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void sleep_ms(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void wait_for_file(const std::string& path) {
    while (!std::ifstream(path)) {
        sleep_ms(5);
    }
}

int process_id() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

// The answers of the simulated units, in the real converter's layout.
struct UnitAnswers {
    const char* name;
    const char* waypoints;
    const char* routes;
    const char* tracks;
    const char* more;
    const char* info;
};

const UnitAnswers units[] = {
    {"d108-291", "A100: D108", "A201: D202, D108, D210", "A301: D310, D301",
     "Position Initialization Protocol\n--------------------------------\nA600: D600\n\n"
     "Date and Time Initialization Protocol\n-------------------------------------\nA700: D700\n\n"
     "PVT Protocol\n------------\nA800: D800\n\n",
     "Product ID: 291\nSoftware version: 3.70\nProduct description: GPSMAP 76S Software Version 3.70\n"},
    {"d103", "A100: D103", "A201: D201, D103, D210", "A300: D300", "",
     "Product ID: 111\nSoftware version: 2.50\nProduct description: Simulated D103 unit Software Version "
     "2.50\n"},
    {"a200", "A100: D100", "A200: D201, D100", "A300: D300", "",
     "Product ID: 45\nSoftware version: 3.01\nProduct description: Simulated A200 unit Software Version "
     "3.01\n"},
};

std::string protocols_text(const UnitAnswers& unit) {
    return std::string("Supported protocols and data types\n==================================\n\n"
                       "Link Protocol 1\n---------------\nL001\n\n"
                       "Device Command Protocol 1\n-------------------------\nA010\n\n"
                       "Waypoint Transfer Protocol\n--------------------------\n") +
           unit.waypoints + "\n\nRoute Transfer Protocol\n-----------------------\n" + unit.routes +
           "\n\nTrack Log Transfer Protocol\n---------------------------\n" + unit.tracks + "\n\n" +
           unit.more;
}

std::string info_text(const UnitAnswers& unit) {
    return std::string("Product information\n===================\n") + unit.info;
}

class Scenario {
public:
    explicit Scenario(std::vector<std::string> args) : args_(std::move(args)) {}

    // Returns the exit status when the step ends the run, -1 otherwise.
    int run_step(const std::string& line) {
        const auto [word, rest] = split_word(line);
        if (word == "stdout") {
            write_bytes(stdout, unescape(rest));
        } else if (word == "stderr") {
            write_bytes(stderr, unescape(rest));
        } else if (word == "stdout-repeat" || word == "stderr-repeat") {
            repeat(word == "stdout-repeat" ? stdout : stderr, rest);
        } else if (word == "write-file-arg") {
            const auto [index, text] = split_word(rest);
            write_file(argument(index), unescape(text));
        } else if (word == "write-file") {
            const auto [path, text] = split_word(rest);
            write_file(path, unescape(text));
        } else if (word == "record-args") {
            record_args(rest);
        } else if (word == "append-args") {
            append_args(rest);
        } else if (word == "unit") {
            return answer_as_unit(rest);
        } else if (word == "record-file-arg") {
            const auto [index, path] = split_word(rest);
            std::ifstream source(argument(index), std::ios::binary);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << source.rdbuf();
        } else if (word == "sleep") {
            sleep_ms(std::stol(rest));
        } else if (word == "wait-file") {
            while (!std::ifstream(rest)) {
                sleep_ms(5);
            }
        } else if (word == "signal") {
            std::signal(std::stoi(rest), SIG_DFL);
            std::raise(std::stoi(rest));
        } else if (word == "stdout-lines-until-sigint") {
            lines_until_interrupt(rest);
        } else if (word == "wait-sigint") {
            while (!interrupted) {
                sleep_ms(5);
            }
        } else if (word == "ignore-sigint") {
            ignore_interrupts(rest);
        } else if (word == "wait-file") {
            wait_for_file(rest);
        } else if (word == "append-file") {
            const auto [path, text] = split_word(rest);
            std::ofstream(path, std::ios::binary | std::ios::app) << unescape(text);
        } else if (word == "record-pid") {
            std::ofstream(rest, std::ios::binary | std::ios::trunc) << process_id();
        } else if (word == "exit") {
            return std::stoi(rest);
        } else if (!word.empty()) {
            std::cerr << "fake pygarmin: unknown step " << word << '\n';
            return 3;
        }
        return -1;
    }

private:
    std::string argument(const std::string& index) const {
        const std::size_t i = std::stoul(index);
        return i < args_.size() ? args_[i] : std::string();
    }

    void repeat(std::FILE* stream, const std::string& rest) {
        const auto [count, text] = split_word(rest);
        const std::string bytes = unescape(text);
        // Gathered into blocks: standard error is unbuffered, and a write per copy would make the flood a
        // trickle of tiny reads.
        const long copies = std::stol(count);
        const long per_block =
            std::max(1L, 65536L / static_cast<long>(std::max<std::size_t>(bytes.size(), 1)));
        std::string block;
        for (long i = 0; i < per_block; ++i) {
            block += bytes;
        }
        for (long i = copies / per_block; i > 0; --i) {
            std::fwrite(block.data(), 1, block.size(), stream);
        }
        std::fwrite(block.data(), 1, bytes.size() * static_cast<std::size_t>(copies % per_block), stream);
        std::fflush(stream);
    }

    void record_args(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 1; i < args_.size(); ++i) {
            out << args_[i] << '\n';
        }
    }

    void append_args(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (std::size_t i = 1; i < args_.size(); ++i) {
            out << args_[i] << (i + 1 < args_.size() ? ' ' : '\n');
        }
    }

    // The exit status after a query's answer, or -1 to go on with the scenario.
    int answer_as_unit(const std::string& name) const {
        const std::string command = args_.size() > 3 ? args_[3] : std::string();
        for (const UnitAnswers& unit : units) {
            if (name != unit.name) {
                continue;
            }
            if (command == "protocols") {
                write_bytes(stdout, protocols_text(unit));
            } else if (command == "info") {
                write_bytes(stdout, info_text(unit));
            } else {
                return -1;
            }
            return 0;
        }
        std::cerr << "fake pygarmin: unknown unit " << name << '\n';
        return 3;
    }

    static void lines_until_interrupt(const std::string& rest) {
        const auto [interval, text] = split_word(rest);
        const std::string bytes = unescape(text);
        while (!interrupted) {
            write_bytes(stdout, bytes);
            for (long waited = 0; waited < std::stol(interval) && !interrupted; waited += 5) {
                sleep_ms(5);
            }
        }
    }

    std::vector<std::string> args_;
};

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::signal(SIGINT, on_interrupt);

    const char* scenario_path = std::getenv("ORVENIL_FAKE_PYGARMIN_SCENARIO");
    std::ifstream scenario_file(scenario_path ? scenario_path : "", std::ios::binary);
    if (!scenario_file) {
        std::cerr << "fake pygarmin: no scenario file in ORVENIL_FAKE_PYGARMIN_SCENARIO\n";
        return 3;
    }
    // Read whole at the start: a test may write the next run's scenario while this run still goes on.
    std::vector<std::string> steps;
    for (std::string line; std::getline(scenario_file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        steps.push_back(line);
    }
    Scenario scenario(std::vector<std::string>(argv, argv + argc));
    for (const std::string& line : steps) {
        if (const int status = scenario.run_step(line); status >= 0) {
            return status;
        }
    }
    return 0;
}
