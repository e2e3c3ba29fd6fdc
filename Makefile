# Convenience front end to the CMake build.
#   make demo   build, then run the bundled example through the library
#   make test   build, then run the whole test suite
# Both first install missing Debian packages (scripts/install-deps.sh).

BUILD_DIR ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
DEMO_DATA ?= examples/zonoid_3d.dat
DEMO_DIR := $(BUILD_DIR)/demo

.PHONY: all deps configure build demo test clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

demo: build
	@test -f $(DEMO_DATA) || { echo "demo: $(DEMO_DATA) not found" >&2; exit 1; }
	@mkdir -p $(DEMO_DIR)
	$(BUILD_DIR)/quorvel_run_example $(DEMO_DATA) $(DEMO_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
