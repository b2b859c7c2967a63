# Thin wrapper over CMake. `make render` and `make test` are the two entry points.
BUILD ?= build
SAN_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
WIN_BUILD ?= build-windows
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all deps configure build render test test-sanitize test-tsan test-windows test-browser fuzz \
	bench bench-view clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The default frame, 1920x1080 at 8 bits, into zelvane.png.
render: build
	$(BUILD)/zelvane render -o zelvane.png

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The tests labelled `threads` (module, simulated host and frei0r plug-in called from several
# threads, the PNG encoder's threads, the OBS source's render thread, the view's server and
# its workers) under ThreadSanitizer; single-threaded tests would find nothing there, only
# slowly.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target frei0r_threads_tests imageio_threads_tests \
		png_bands_tests obs_source_tests view_threads_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) -L threads --output-on-failure -j $(JOBS)
	@if [ -x $(TSAN_BUILD)/tests/tools/view/view_tests ]; then \
		TSAN_OPTIONS="halt_on_error=1 suppressions=$(abspath tests/support/tsan-suppressions.txt)" \
		$(TSAN_BUILD)/tests/tools/view/view_tests \
		--gtest_filter='-ViewGuard.FloodsAreRefusedWithTheServersMemoryBounded'; fi

# `zelvane view` in Debian's headless Chromium, driven by playwright-core from npm (the lock
# file pins it; no browser is downloaded).
test-browser: build
	@scripts/install-deps.sh --browser
	cd tests/browser && npm ci --no-audit --no-fund --loglevel=error && \
		ZELVANE=$(abspath $(BUILD))/zelvane node --test

# Cross-built Windows DLL and programs, tested under Wine (see scripts/test-windows.sh).
test-windows:
	@JOBS=$(JOBS) LINUX_BUILD=$(BUILD) scripts/test-windows.sh $(WIN_BUILD)

# libFuzzer for FUZZ_SECONDS seconds on each of three targets: the module (with the engine's
# kernels beside it) from the seed corpus in fuzz/corpus, the command's parsers from
# fuzz/corpus-parsers, then the view's request handling from fuzz/corpus-view. New inputs go to
# fuzz-out/corpus, fuzz-out/corpus-parsers and fuzz-out/corpus-view, anything that fails to
# fuzz-out/ (crash-*, leak-*, timeout-*).
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	-artifact_prefix=fuzz-out/ -print_final_stats=1
fuzz:
	@scripts/install-deps.sh --fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DZELVANE_SANITIZE=ON -DZELVANE_FUZZ=ON -DZELVANE_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zelvane_fuzz zelvane_parsers_fuzz \
		zelvane_view_fuzz
	@mkdir -p fuzz-out/corpus fuzz-out/corpus-parsers fuzz-out/corpus-view
	$(FUZZ_BUILD)/fuzz/zelvane_fuzz fuzz-out/corpus fuzz/corpus $(FUZZ_FLAGS)
	$(FUZZ_BUILD)/fuzz/zelvane_parsers_fuzz fuzz-out/corpus-parsers fuzz/corpus-parsers $(FUZZ_FLAGS)
	$(FUZZ_BUILD)/fuzz/zelvane_view_fuzz fuzz-out/corpus-view fuzz/corpus-view $(FUZZ_FLAGS)

# Benchmarks, each pinned to one core: the kernels, whole frames (fast and reference module; the
# peak memory of a 3840 x 2160 render in a process of its own), the PNG encoder with the files'
# settings and with the view page's (bench/png_bench; its other cases compare zlib settings),
# then the whole zelvane render process against ffmpeg's Mandelbrot source.
BENCH_CORE ?= 2
bench: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	taskset -c $(BENCH_CORE) $(BUILD)/bench/kernel_bench
	taskset -c $(BENCH_CORE) $(BUILD)/bench/render_bench --benchmark_filter=peak_memory
	taskset -c $(BENCH_CORE) $(BUILD)/bench/render_bench --benchmark_filter=-peak_memory
	taskset -c $(BENCH_CORE) $(BUILD)/bench/png_bench --benchmark_filter='Png/(build|page)/'
	BUILD=$(abspath $(BUILD)) bench/compare-ffmpeg.sh 7 $(BENCH_CORE)

# How soon `zelvane view` shows a 1920x1080 frame after an interaction, and whether drafts keep up
# with a drag (see docs/view.md); the server pinned to BENCH_CORE.
bench-view: build
	@scripts/install-deps.sh --browser
	cd tests/browser && npm ci --no-audit --no-fund --loglevel=error
	ZELVANE=$(abspath $(BUILD))/zelvane node bench/view-latency.mjs --core $(BENCH_CORE)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD)
