#include "cli/sonar_inputs.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>

namespace orvenil {

namespace {

// What each reader does: takes the next input not yet taken, until none is left or an earlier input failed
// (whose failure is the one reported, so reading on is wasted).
class InputReading {
public:
    explicit InputReading(const std::vector<std::filesystem::path>& inputs)
        : inputs_(inputs), tables_(inputs.size()), failures_(inputs.size()), first_failed_(inputs.size()) {}

    void read_until_done() {
        for (std::size_t index = next_++; index < inputs_.size() && index < first_failed_; index = next_++) {
            try {
                tables_[index] = parse_sonar_gpx(inputs_[index]);
            } catch (...) {
                failures_[index] = std::current_exception();
                std::size_t failed = first_failed_.load();
                while (index < failed && !first_failed_.compare_exchange_weak(failed, index)) {
                }
            }
        }
    }

    // The message of the first failure (rethrowing what is no std::exception), else nothing.
    std::optional<std::string> first_failure() const {
        const std::size_t failed = first_failed_.load();
        if (failed == inputs_.size()) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(failures_[failed]);
        } catch (const std::exception& error) {
            return sonar_file_error_text(inputs_[failed], error.what());
        }
    }

    std::vector<SonarFileTable> take_tables() { return std::move(tables_); }

private:
    const std::vector<std::filesystem::path>& inputs_;
    std::vector<SonarFileTable> tables_;
    std::vector<std::exception_ptr> failures_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> first_failed_;
};

} // namespace

std::optional<std::string> read_sonar_inputs(const std::vector<std::filesystem::path>& inputs,
                                             std::vector<SonarFileTable>& tables) {
    InputReading reading(inputs);
    const std::size_t readers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::max<std::size_t>(inputs.size(), 1));
    {
        std::vector<std::jthread> helpers;
        for (std::size_t helper = 1; helper < readers; ++helper) {
            helpers.emplace_back([&reading] { reading.read_until_done(); });
        }
        reading.read_until_done();
    } // the helpers are joined here
    if (auto failure = reading.first_failure()) {
        return failure;
    }
    tables = reading.take_tables();
    return std::nullopt;
}

} // namespace orvenil
