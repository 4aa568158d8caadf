// In-process figures for the sonar path: decoding check, lenient reading and the CSV table, each in MB/s.

#include "sonar_gpx_generation.h"

#include "gpx/gpx_reader.h"
#include "gpx/text_decoding.h"
#include "sonar/core/sonar_table.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace orvenil::bench {
namespace {

constexpr std::uint64_t sample_bytes = 10'000'000;

// Generating takes a while, so each kind of file is made once and shared by the benchmarks.
const std::string& sample_gpx(bool decimal_comma, bool cp1251) {
    static const std::string utf8 =
        generate_sonar_gpx_text({sample_bytes, false, false, RootNamespace::gpx11});
    static const std::string comma =
        generate_sonar_gpx_text({sample_bytes, true, false, RootNamespace::gpx11});
    static const std::string windows =
        generate_sonar_gpx_text({sample_bytes, false, true, RootNamespace::gpx11});
    return cp1251 ? windows : decimal_comma ? comma : utf8;
}

void parse_gpx_bytes(benchmark::State& state, bool decimal_comma, bool cp1251) {
    const std::string& gpx = sample_gpx(decimal_comma, cp1251);
    std::size_t points = 0;
    for (auto _ : state) {
        // The reader takes its bytes by value; the copy is not the reader's work.
        state.PauseTiming();
        std::string bytes = gpx;
        state.ResumeTiming();
        points = UniversalGPXParser::parse_gpx_bytes(std::move(bytes)).size();
        benchmark::DoNotOptimize(points);
    }
    if (points == 0) {
        state.SkipWithError("the reader found no points in the generated file");
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gpx.size()));
}

BENCHMARK_CAPTURE(parse_gpx_bytes, utf8_gpx11_ns, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse_gpx_bytes, decimal_comma, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse_gpx_bytes, cp1251, false, true)->Unit(benchmark::kMillisecond);

void is_valid_utf8_check(benchmark::State& state) {
    const std::string& gpx = sample_gpx(false, false);
    for (auto _ : state) {
        bool valid = is_valid_utf8(gpx);
        benchmark::DoNotOptimize(valid);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gpx.size()));
}
BENCHMARK(is_valid_utf8_check)->Unit(benchmark::kMillisecond);

// The CSV of the points of the 10 MB sample, written to a file in the temporary folder; the MB/s are
// those of the CSV written.
void sonar_csv_writing(benchmark::State& state) {
    SonarTable table;
    table.files.push_back(
        {"sonar_sample.gpx", UniversalGPXParser::parse_gpx_bytes(sample_gpx(false, false))});
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "orvenil_bench_sonar.csv";
    for (auto _ : state) {
        write_sonar_csv(table, path);
    }
    std::error_code error;
    const auto csv_bytes = std::filesystem::file_size(path, error);
    if (error) {
        state.SkipWithError("the CSV file was not written");
        return;
    }
    std::filesystem::remove(path, error);
    state.counters["rows"] = static_cast<double>(table.row_count());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv_bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * table.row_count()));
}
BENCHMARK(sonar_csv_writing)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvenil::bench

BENCHMARK_MAIN();
