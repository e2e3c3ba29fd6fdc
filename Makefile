# Convenience front end to the CMake build.
#   make demo   build, then compute the nested regions of a bundled example
#               with the quorvel command and print its summary, and write
#               the browser page of a bundled 3D example
#   make test   build, then run the whole test suite
#   make viewer-test   the viewer pages in headless chromium
#   make sanitize   the whole test suite built with the address and
#                   undefined-behaviour sanitizers (in build-sanitize)
#   make fuzz   a bounded run of the data-file fuzzer (clang's libFuzzer, in
#               build-fuzz); FUZZ_SECONDS sets its length
# All first install missing Debian packages (scripts/install-deps.sh).

BUILD_DIR ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
DEMO_POINTS ?= examples/zonoid_2d.csv
DEMO_ALPHAS ?= 0.1,0.3,0.6
DEMO_DIR := $(BUILD_DIR)/demo
DEMO_POINTS_3D ?= examples/cloud_3d.csv
SANITIZE_DIR ?= build-sanitize
# The address sanitizer refuses libraries opened with RTLD_DEEPBIND, which
# this test needs; it runs in `make test`.
SANITIZE_EXCLUDE ?= ^Exports\.GlobalsHaveTheirValuesAtLoad$$
FUZZ_DIR ?= build-fuzz
FUZZ_CXX ?= clang++-14
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build demo test sanitize fuzz clean viewer-test

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

demo: build
	@test -f $(DEMO_POINTS) || { echo "demo: $(DEMO_POINTS) not found" >&2; exit 1; }
	$(BUILD_DIR)/quorvel region $(DEMO_POINTS) --notion zonoid --alpha $(DEMO_ALPHAS) \
		--out $(DEMO_DIR) --plot $(DEMO_DIR)/regions.svg
	$(BUILD_DIR)/quorvel region $(DEMO_POINTS_3D) --notion zonoid --alpha $(DEMO_ALPHAS) \
		--out $(DEMO_DIR)/3d --html $(DEMO_DIR)/regions_3d.html

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --parallel $(JOBS)

# The viewer's pages in headless chromium (installed when missing, with node).
viewer-test: build
	@bash scripts/install-viewer-deps.sh
	cd viewer && QUORVEL_BIN=$(abspath $(BUILD_DIR))/quorvel node --test tests/

sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure --no-tests=error --parallel $(JOBS) -E '$(SANITIZE_EXCLUDE)'

# The fuzzer starts from the seeds of fuzz/seeds, mutates with the tokens of
# fuzz/data_file.dict, and keeps what it finds new
# in $(FUZZ_DIR)/corpus; an input that crashes or hangs is saved in $(FUZZ_DIR)/.
fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(FUZZ_DIR) --parallel $(JOBS)
	@mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/data_file_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=512 -timeout=10 \
		-dict=fuzz/data_file.dict -artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus fuzz/seeds

# The benchmark suite of bench/ (a few minutes; not part of `make test`).
# BENCH_ARGS go to the benchmark binary, e.g. BENCH_ARGS=--quorvel_suite=long
# or BENCH_ARGS=--benchmark_filter=region/d3/.
BENCH_ARGS ?=
.PHONY: bench
bench: build
	$(BUILD_DIR)/bench/quorvel_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
