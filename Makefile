# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
# Every target installs what it needs first (scripts/install-deps does nothing when all is present).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz

.PHONY: all deps run build test bench bench-map map-picture contours-picture chart-picture fuzz screenshot format clean

all: build

deps:
	scripts/install-deps

$(RELEASE_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DORVENIL_BUILD_TESTS=OFF -DORVENIL_BUILD_BENCH=ON \
		-DORVENIL_BUILD_TOOLS=ON

build: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/src/app/orvenil

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DORVENIL_SANITIZE=ON -DORVENIL_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	bench/run-bench.sh $(RELEASE_DIR)

# The map alone: a million points, first picture and redraw.
bench-map: build
	$(RELEASE_DIR)/bench/orvenil-gui-bench map

# The README's picture of a map: a generated lake file drawn by depth.
map-picture: build
	$(RELEASE_DIR)/bench/sonar-gpx-generator --size-mb 10 --out $(RELEASE_DIR)/lake.gpx
	$(RELEASE_DIR)/tools/sonar-map-picture --depth docs/map.png $(RELEASE_DIR)/lake.gpx

# The README's picture of the lake bottom: a generated survey with its surface and labelled isobaths.
contours-picture: build
	$(RELEASE_DIR)/tools/contours-picture docs/contours.png

# The README's picture of the lake chart for the unit: a generated lake's chart as QMapShack draws it.
chart-picture: build
	scripts/install-deps --chart-picture
	scripts/chart-picture $(RELEASE_DIR) docs/chart.png

fuzz:
	scripts/install-deps --fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVENIL_BUILD_FUZZ=ON \
	    -DORVENIL_BUILD_TESTS=OFF -DORVENIL_BUILD_GUI=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target gpx_reader_fuzz bottom_fuzz
	@echo "Run the GPX reader's with (new inputs go to the git-ignored fuzz/corpus-work):"
	@echo "  mkdir -p fuzz/corpus-work && cp fuzz/corpus/* fuzz/corpus-work/"
	@echo "  $(FUZZ_DIR)/fuzz/gpx_reader_fuzz -dict=fuzz/gpx.dict -max_total_time=600 -rss_limit_mb=2048 fuzz/corpus-work"
	@echo "Run the lake bottom's with (new inputs go to the git-ignored fuzz/corpus-bottom-work; TMPDIR in memory"
	@echo "spares the disk the isobath exports each run writes):"
	@echo "  mkdir -p fuzz/corpus-bottom-work && cp fuzz/corpus-bottom/* fuzz/corpus-bottom-work/"
	@echo "  TMPDIR=/dev/shm $(FUZZ_DIR)/fuzz/bottom_fuzz -max_total_time=600 -rss_limit_mb=2048 fuzz/corpus-bottom-work"
	@echo "(with ORVENIL_FUZZ_FINDINGS=fuzz/findings a broken invariant keeps its input there and fuzzing goes on)"

screenshot: build
	scripts/screenshot $(RELEASE_DIR)/src/app/orvenil docs/screenshot.png
	scripts/screenshot $(RELEASE_DIR)/src/app/orvenil docs/screenshot-small.png 800x600
	scripts/screenshot --screen 1366x768 $(RELEASE_DIR)/src/app/orvenil docs/screenshot-1366x768.png
	scripts/screenshot --screen 1920x1080 $(RELEASE_DIR)/src/app/orvenil docs/screenshot-1920x1080.png 1920x1080+0+0

# clang-format 15: the style's InsertBraces is unknown to Debian 12's default clang-format 14.
format:
	scripts/install-deps --format
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format-15 -i

clean:
	rm -rf build
