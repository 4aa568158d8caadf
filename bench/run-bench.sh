#!/usr/bin/env bash
# Whole-process timings of the sonar CSV conversion, against gpsbabel and against expat alone on the same file,
# the hostile-nesting files, then the in-process benchmarks and the lake-bottom surface with its isobaths (and a
# season's faults against their clean twins), a season of a hundred logs made into a lake bottom, then the
# sonar tab's own (ten 10 MB files through the panel's worker against orvenil-convert, the map of a million points,
# and the lake bottom of a million points in the map window), the route editor and the live capture under a flood.
# Usage: bench/run-bench.sh BUILD_DIR [SIZE_MB]
# The figures are reported, not gated: each target prints PASS or FAIL and the script still exits 0.
# It fails only when a tool is missing or a conversion itself fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bench/run-bench.sh BUILD_DIR [SIZE_MB]}" && pwd)
size_mb=${2:-100}
runs=5

generator=$build/bench/sonar-gpx-generator
season_generator=$build/bench/season-gpx-generator
flood=$build/bench/pvt-flood-bench
convert=$build/src/cli/orvenil-convert
bench=$build/bench/orvenil-bench
route_bench=$build/bench/orvenil-route-editor-bench
contours_bench=$build/bench/contours-bench
gui_bench=$build/bench/orvenil-gui-bench
expat_only=$build/bench/expat-only
out=$root/bench/out

target_mb_per_s=100
target_speedup=5
target_peak_multiple=3
target_expat_ratio=1.3
hostile_points=1000000
hostile_seconds=5
season_seconds=5

for tool in "$generator" "$season_generator" "$convert" "$bench" "$expat_only" "$contours_bench" "$gui_bench"; do
    [[ -x "$tool" ]] || { echo "run-bench: $tool is missing; build it first (make build)" >&2; exit 1; }
done
command -v gpsbabel >/dev/null || { echo "run-bench: gpsbabel is not installed (scripts/install-deps)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "run-bench: /usr/bin/time is not installed (scripts/install-deps)" >&2; exit 1; }
mkdir -p "$out"

# best_of NAME COMMAND...: runs the command $runs times under /usr/bin/time -v; sets best_s (fastest wall
# clock in seconds), best_cpu_s (least user + system time) and peak_kb (largest maximum resident set size in
# KiB). Its output goes to $out/NAME.log. The command must end with status $expect_status (0 unless set).
best_of() {
    local name=$1
    shift
    local best_ns=0 start end elapsed rss cpu status
    peak_kb=0
    best_cpu_s=0
    for ((run = 1; run <= runs; run++)); do
        start=$(date +%s%N)
        status=0
        /usr/bin/time -v -o "$out/$name.time" "$@" >"$out/$name.log" 2>&1 || status=$?
        if ((status != ${expect_status:-0})); then
            echo "run-bench: '$*' ended with status $status:" >&2
            cat "$out/$name.log" >&2
            exit 1
        fi
        end=$(date +%s%N)
        elapsed=$((end - start))
        ((best_ns == 0 || elapsed < best_ns)) && best_ns=$elapsed
        rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/$name.time")
        ((rss > peak_kb)) && peak_kb=$rss
        cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$out/$name.time")
        best_cpu_s=$(least "$cpu" "$best_cpu_s")
    done
    best_s=$(awk -v ns="$best_ns" 'BEGIN {printf "%.3f", ns / 1e9}')
}

mb_per_s() { awk -v bytes="$1" -v s="$2" 'BEGIN {printf "%.1f", bytes / 1e6 / s}'; }
peak_multiple() { awk -v kb="$1" -v bytes="$2" 'BEGIN {printf "%.2f", kb * 1024 / bytes}'; }
verdict() { awk -v value="$1" -v op="$2" -v limit="$3" \
    'BEGIN {ok = op == ">=" ? value >= limit : op == "<=" ? value <= limit : value < limit; print ok ? "PASS" : "FAIL"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# median VALUE...: the middle one (the lower middle of an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# least VALUE SO_FAR: the smaller, where 0 means none yet.
least() { awk -v a="$1" -v b="$2" 'BEGIN {print (b == 0 || a < b) ? a : b}'; }
# repeat TEXT COUNT: the text COUNT times, without separators.
repeat() { awk -v text="$1" -v count="$2" 'BEGIN {for (i = 0; i < count; i++) printf "%s", text}'; }

# measure_ours LABEL GPX: times orvenil-convert sonar-csv on the file; sets ours_speed and ours_multiple.
measure_ours() {
    local label=$1 gpx=$2
    local bytes
    bytes=$(stat -c %s "$gpx")
    best_of "ours-$label" "$convert" sonar-csv --overwrite "$out/ours-$label.csv" "$gpx"
    ours_speed=$(mb_per_s "$bytes" "$best_s")
    ours_multiple=$(peak_multiple "$peak_kb" "$bytes")
    printf '%-34s %8.3f s %9s MB/s   peak %7.1f MB = %5sx file   (%s)\n' "orvenil-convert, $label" "$best_s" \
        "$ours_speed" "$(awk -v kb="$peak_kb" 'BEGIN {print kb / 1024}')" "$ours_multiple" \
        "$(tr -d '\r\n' <"$out/ours-$label.log")"
    printf '    %-40s %9s MB/s  %s\n' "speed >= $target_mb_per_s MB/s" "$ours_speed" \
        "$(verdict "$ours_speed" ">=" "$target_mb_per_s")"
    printf '    %-40s %9sx     %s\n' "peak memory < ${target_peak_multiple}x file size" "$ours_multiple" \
        "$(verdict "$ours_multiple" "<" "$target_peak_multiple")"
}

echo "== Generating ${size_mb} MB sonar GPX files into $out"
"$generator" --size-mb "$size_mb" --out "$out/sonar-utf8.gpx"
"$generator" --size-mb "$size_mb" --decimal-comma --out "$out/sonar-decimal-comma.gpx"
"$generator" --size-mb "$size_mb" --cp1251 --out "$out/sonar-cp1251.gpx"
utf8_bytes=$(stat -c %s "$out/sonar-utf8.gpx")
# Let the kernel write the new files back now, not while the first conversion is being timed.
sync

echo
echo "== Whole process, best of $runs (MB = 10^6 bytes, wall clock; peak = maximum resident set size)"
measure_ours utf8 "$out/sonar-utf8.gpx"
utf8_speed=$ours_speed

# Ours and expat alone by turns, so that on a shared machine both meet the same load; the ratio is the median
# of the turns' ratios, which one lucky or unlucky run does not move.
expat_s=0 expat_peak_kb=0 wall_ratios=() cpu_ratios=()
for ((turn = 1; turn <= runs; turn++)); do
    runs=1 best_of ours-utf8-turns "$convert" sonar-csv --overwrite "$out/ours-utf8.csv" "$out/sonar-utf8.gpx"
    turn_s=$best_s turn_cpu_s=$best_cpu_s
    runs=1 best_of expat-only "$expat_only" "$out/sonar-utf8.gpx"
    wall_ratios+=("$(ratio "$turn_s" "$best_s")")
    cpu_ratios+=("$(ratio "$turn_cpu_s" "$best_cpu_s")")
    expat_s=$(least "$best_s" "$expat_s")
    ((peak_kb > expat_peak_kb)) && expat_peak_kb=$peak_kb
done
printf '%-34s %8.3f s %9s MB/s   peak %7.1f MB = %5sx file\n' "expat alone, no handlers, utf8" "$expat_s" \
    "$(mb_per_s "$utf8_bytes" "$expat_s")" "$(awk -v kb="$expat_peak_kb" 'BEGIN {print kb / 1024}')" \
    "$(peak_multiple "$expat_peak_kb" "$utf8_bytes")"
expat_ratio=$(median "${wall_ratios[@]}")
printf '    %-40s %9s      %s   (median of %d turns, wall clock %s; CPU time %s)\n' \
    "sonar-csv / expat-only: $expat_ratio" "<= $target_expat_ratio" \
    "$(verdict "$expat_ratio" "<=" "$target_expat_ratio")" "$runs" "${wall_ratios[*]}" "${cpu_ratios[*]}"

best_of gpsbabel gpsbabel -t -i gpx -f "$out/sonar-utf8.gpx" -o unicsv -F "$out/gpsbabel-utf8.csv"
gpsbabel_speed=$(mb_per_s "$utf8_bytes" "$best_s")
printf '%-34s %8.3f s %9s MB/s   peak %7.1f MB = %5sx file\n' "gpsbabel -t unicsv, utf8" "$best_s" \
    "$gpsbabel_speed" "$(awk -v kb="$peak_kb" 'BEGIN {print kb / 1024}')" "$(peak_multiple "$peak_kb" "$utf8_bytes")"
speedup=$(awk -v ours="$utf8_speed" -v theirs="$gpsbabel_speed" 'BEGIN {printf "%.2f", ours / theirs}')
printf '    %-40s %9sx     %s\n' "ours/gpsbabel >= ${target_speedup}x" "$speedup" \
    "$(verdict "$speedup" ">=" "$target_speedup")"

measure_ours decimal-comma "$out/sonar-decimal-comma.gpx"
measure_ours cp1251 "$out/sonar-cp1251.gpx"

echo
echo "== Hostile nesting, best of $runs: $hostile_points points each (peak must stay under 4 x file + 64 MB)"
{ printf '<gpx>'; repeat '<trkpt lat="1" lon="2">' "$hostile_points"; repeat '</trkpt>' "$hostile_points"
  printf '</gpx>'; } >"$out/hostile-nested.gpx"
{ printf '<gpx>'; repeat '<trkpt lat="1" lon="2">' "$hostile_points"; } >"$out/hostile-unclosed.gpx"
{ printf '<gpx>'; repeat '<trkpt lat="1" lon="2"/>' "$hostile_points"; printf '</gpx>'; } >"$out/hostile-flat.gpx"
for kind in nested unclosed flat; do
    gpx=$out/hostile-$kind.gpx
    bytes=$(stat -c %s "$gpx")
    # The unclosed points give no point at all: the conversion ends with status 1, as for any such file.
    expect_status=0
    [[ $kind == unclosed ]] && expect_status=1
    best_of "hostile-$kind" "$convert" sonar-csv --overwrite "$out/hostile-$kind.csv" "$gpx"
    expect_status=0
    limit_kb=$(awk -v b="$bytes" 'BEGIN {printf "%d", (4 * b + 64 * 1048576) / 1024}')
    printf '%-34s %8.3f s (CPU %s s)   peak %7.1f MB, limit %7.1f MB   %s   (%s)\n' \
        "$kind, $(awk -v b="$bytes" 'BEGIN {printf "%.1f MB", b / 1e6}')" "$best_s" "$best_cpu_s" \
        "$(awk -v kb="$peak_kb" 'BEGIN {print kb / 1024}')" "$(awk -v kb="$limit_kb" 'BEGIN {print kb / 1024}')" \
        "$(verdict "$peak_kb" "<" "$limit_kb")" "$(tr -d '\r\n' <"$out/hostile-$kind.log")"
    printf '    %-40s %9s s     %s\n' "time < $hostile_seconds s" "$best_s" \
        "$(verdict "$best_s" "<" "$hostile_seconds")"
done

echo
echo "== In process (Google Benchmark; its MB/s are 2^20 bytes per second)"
"$bench"

# Built only with the program (ORVENIL_BUILD_GUI): how long a large route keeps the editor's window busy.
if [[ -x "$route_bench" ]]; then
    echo
    echo "== Route editor, in process on the offscreen platform (real time until the window is idle again)"
    QT_QPA_PLATFORM=offscreen "$route_bench"
fi

if [[ -x "$flood" ]]; then
    echo
    echo "== Live capture under a flood: a million fix lines as fast as the pipe takes them, then one line of 100 MB"
    "$flood" 1000000
    "$flood" --long-line 100
fi

echo
echo "== Lake-bottom surface and isobaths (in process, generated lake sounded along tracks), and the isobaths"
echo "   against known bottoms: two tracked lakes, the generated files' wandering lake, a narrow river and a"
echo "   season's faults, each beside the same water surveyed without it"
"$contours_bench"

echo
echo "== A season: 100 logs of 10,000 soundings, each trip starting with ten minutes at the same ramp, made into"
echo "   isobaths at 1 m (best of 3; wall clock)"
rm -rf "$out/season"
"$season_generator" --out "$out/season"
season_logs=("$out"/season/*.gpx)
sync
runs=3 best_of season-contours "$convert" contours --overwrite --interval 1 "$out/season-isobaths.gpx" "${season_logs[@]}"
printf '%-34s %8.3f s (CPU %s s)   peak %7.1f MB   (%s)\n' "orvenil-convert contours, ${#season_logs[@]} logs" \
    "$best_s" "$best_cpu_s" "$(awk -v kb="$peak_kb" 'BEGIN {print kb / 1024}')" \
    "$(tr -d '\r\n' <"$out/season-contours.log")"
printf '    %-40s %9s s     %s\n' "whole process <= $season_seconds s" "$best_s" \
    "$(verdict "$best_s" "<=" "$season_seconds")"
"$contours_bench" --season "$out/season" --runs 3

echo
echo "== The sonar tab, in a headless Qt application (best of 5; wall clock)"
panel_inputs=()
for i in 01 02 03 04 05 06 07 08 09 10; do
    case $i in
        0[5-7]) kind=(--decimal-comma) ;;
        08 | 09 | 10) kind=(--cp1251) ;;
        *) kind=() ;;
    esac
    "$generator" --size-mb 10 "${kind[@]}" --out "$out/panel-$i.gpx"
    panel_inputs+=("$out/panel-$i.gpx")
done
sync
"$gui_bench" panel "$convert" "$out" "${panel_inputs[@]}"
"$gui_bench" map
"$gui_bench" bottom --runs 3
