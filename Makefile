# Everything a fresh Debian 12 machine needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DFOLVAR_WERROR=ON
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
# The labels whose tests also run under the sanitizers.
SANITIZE_LABELS ?= ^(core|device|files|firmware|ui)$$

.PHONY: all deps configure build run test test-sanitize fuzz clean

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	scripts/run-app.sh $(BUILD_DIR)

test: build
	scripts/run-tests.sh $(BUILD_DIR)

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

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
