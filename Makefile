# Convenience front end to the CMake build.
#   make demo   build the library and the command (only), then compute the
#               nested regions of a bundled example with the quorvel command,
#               print its summary, and write the browser page of a bundled
#               3D example
#   make test   build, then run the whole test suite: the C++ tests (ctest),
#               the Python and R packages' tests and the viewer's browser tests
#   make cpp-test   the C++ tests only
#   make viewer-test   the viewer pages in headless chromium
#   make sanitize   the C++ tests built with the address and
#                   undefined-behaviour sanitizers (in build-sanitize)
#   make tsan   the tests of the walk on several threads and of concurrent
#               computations built with ThreadSanitizer (in build-tsan)
#   make install   build, then install the library, its headers, the CMake
#               package, quorvel.pc and the quorvel command under PREFIX
#   make fuzz   a bounded run of the data-file fuzzer (clang's libFuzzer, in
#               build-fuzz); FUZZ_SECONDS sets its length
#   make python-install   build and install the Python package (python/) into
#               Debian's Python
#   make python-test      install it, then run its tests (pytest)
#   make r-install / r-test   the R package (r/)
# All first install missing Debian packages (scripts/install-*.sh).

BUILD_DIR ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
DEMO_POINTS ?= examples/zonoid_2d.csv
DEMO_ALPHAS ?= 0.1,0.3,0.6
DEMO_DIR := $(BUILD_DIR)/demo
DEMO_POINTS_3D ?= examples/cloud_3d.csv
SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
TSAN_TESTS ?= Parallel|ApiConcurrency|OnThreads|OutputThreads
# The address sanitizer refuses libraries opened with RTLD_DEEPBIND, which
# the first test needs, and programs built outside the tree against the
# installed library (the install test) lack its runtime; both run in
# `make test`. The embedding test builds the library its own way, without
# the sanitizers.
# The real tables' largest regions (a million facets, minutes under the
# sanitizers) are left to the plain build; smaller tied regions in three
# dimensions take the same paths under the sanitizers.
SANITIZE_EXCLUDE ?= ^(Exports\.GlobalsHaveTheirValuesAtLoad|install_test|embed_test|Tables/RealTableTest\.IsTheExactRegion/rock_0_1_3_.*|TiedTables\.TheLargestRegionsCertify)$$
FUZZ_DIR ?= build-fuzz
FUZZ_CXX ?= clang++-14
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local

.PHONY: all deps configure build demo test cpp-test install sanitize tsan fuzz clean viewer-test

all: build

# The Debian packages are checked once per build directory, and again when
# the list of them changes.
DEPS_STAMP := $(BUILD_DIR)/.debian-packages-checked
deps: $(DEPS_STAMP)
$(DEPS_STAMP): scripts/install-deps.sh scripts/debian-packages.sh
	@bash scripts/install-deps.sh
	@mkdir -p $(BUILD_DIR) && touch $@

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The demo builds only what it runs: the library and the command.
demo: configure
	cmake --build $(BUILD_DIR) --target quorvel_cli --parallel $(JOBS)
	@test -f $(DEMO_POINTS) || { echo "demo: $(DEMO_POINTS) not found" >&2; exit 1; }
	$(BUILD_DIR)/quorvel region $(DEMO_POINTS) --notion zonoid --alpha $(DEMO_ALPHAS) \
		--out $(DEMO_DIR) --plot $(DEMO_DIR)/regions.svg
	$(BUILD_DIR)/quorvel region $(DEMO_POINTS_3D) --notion zonoid --alpha $(DEMO_ALPHAS) \
		--out $(DEMO_DIR)/3d --html $(DEMO_DIR)/regions_3d.html

cpp-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --parallel $(JOBS)

# Everything: the C++ tests, then the packages' and the viewer's.
test: cpp-test
	$(MAKE) python-test
	$(MAKE) r-test
	$(MAKE) viewer-test

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The viewer's pages in headless chromium (installed when missing, with node).
# The tests run from a copy beside the npm packages the build installed in
# the build tree.
VIEWER_BUNDLE := $(BUILD_DIR)/viewer/bundle
viewer-test: build
	@bash scripts/install-viewer-deps.sh
	rm -rf $(VIEWER_BUNDLE)/tests && cp -R viewer/tests $(VIEWER_BUNDLE)/tests
	cd $(VIEWER_BUNDLE) && QUORVEL_BIN=$(abspath $(BUILD_DIR))/quorvel QUORVEL_SOURCE_DIR=$(abspath .) node --test tests/

sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure --no-tests=error --parallel $(JOBS) -E '$(SANITIZE_EXCLUDE)'

tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TSAN=ON $(CMAKE_ARGS)
	cmake --build $(TSAN_DIR) --parallel $(JOBS) --target quorvel_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --output-on-failure --no-tests=error --parallel $(JOBS) -R '$(TSAN_TESTS)'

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

# The Python package, built from the library's sources by meson-python with
# Debian's Python; pip installs it without reaching any package index.
# `make python-test` also builds its sdist and installs that into a fresh
# virtual environment.
PYTHON ?= /usr/bin/python3
PIP_INSTALL ?= $(PYTHON) -m pip install --no-index --no-build-isolation --break-system-packages \
	--config-settings=compile-args=-j$(JOBS)
.PHONY: python-deps python-install python-test
python-deps: deps
	@bash scripts/install-python-deps.sh

python-install: python-deps
	$(PIP_INSTALL) ./python

python-test: python-install
	$(PYTHON) -m pytest -q -p no:cacheprovider python/tests
	@bash scripts/test-python-sdist.sh $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The R package (r/): `make r-install` installs R and the Debian packages it
# needs and installs the package built by `R CMD build r/` into R's site
# library; `make r-test` installs r/ from a copy of the clone
# (`R CMD INSTALL r/`) and the built package into temporary libraries and
# runs its testthat tests; `make r-check` runs R CMD check on the built
# package.
R_BUILD_DIR ?= $(BUILD_DIR)/r-package
.PHONY: r-deps r-build r-install r-test r-check
r-deps:
	@bash scripts/install-r-deps.sh
r-build: r-deps
	@rm -rf $(R_BUILD_DIR) && mkdir -p $(R_BUILD_DIR)
	cd $(R_BUILD_DIR) && R CMD build --no-manual $(abspath r)
r-install: r-build
	MAKEFLAGS=-j$(JOBS) R CMD INSTALL $(R_BUILD_DIR)/quorvel_*.tar.gz
r-test: r-build
	@JOBS=$(JOBS) QUORVEL_BIN=$(abspath $(BUILD_DIR))/quorvel bash scripts/test-r-package.sh $(R_BUILD_DIR)/quorvel_*.tar.gz
r-check: r-build
	cd $(R_BUILD_DIR) && MAKEFLAGS=-j$(JOBS) _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual quorvel_*.tar.gz \
		&& ! grep -qE '^Status:.*(ERROR|WARNING)' quorvel.Rcheck/00check.log
