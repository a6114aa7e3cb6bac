# Everything a fresh Debian 12 machine needs: `make run`, `make test`, `make demo`, `make bench` and `make package`.
BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
# Optimised code with debug information, for the program, the tests and the benchmark alike.
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DFOLVAR_WERROR=ON
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
# The labels whose tests also run under the sanitizers.
SANITIZE_LABELS ?= ^(core|device|files|firmware|library|ui)$$

.PHONY: all deps configure build run test test-sanitize fuzz demo bench bench-window package format clean

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	scripts/run-app.sh $(BUILD_DIR)

test: build
	scripts/run-tests.sh $(BUILD_DIR)

# Figures of the device link, against kestal-sim on private JACK servers, then the comparison's and the window's.
bench: build
	scripts/run-bench.sh $(BUILD_DIR)
	$(BUILD_DIR)/bin/folvar-compare-bench
	$(BUILD_DIR)/bin/folvar-window-bench
	$(BUILD_DIR)/bin/folvar-library-bench

# The window's figures alone.
bench-window: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target folvar-window-bench
	$(BUILD_DIR)/bin/folvar-window-bench
	$(BUILD_DIR)/bin/folvar-window-bench

# The window against a simulated demo Kestal on a private JACK server.
demo: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target folvar-configurator kestal-sim kestalctl folvar-programmer-standin
	scripts/demo.sh $(BUILD_DIR)

# The .deb packages, from an optimised build of their own without the tests.
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DFOLVAR_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR) --parallel $(JOBS) --target package

# Its own build tree with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) $(CMAKE_FLAGS) -DFOLVAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	scripts/run-tests.sh $(SANITIZE_DIR) -L '$(SANITIZE_LABELS)'

# The libFuzzer harnesses, built with clang in their own tree, each run for FUZZ_SECONDS.
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DFOLVAR_FUZZ=ON -DFOLVAR_BUILD_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) --target fuzzers --parallel $(JOBS)
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The C++ sources in the house style (.clang-format); CI checks it with scripts/check-format.sh.
format: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
