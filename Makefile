# Everything a fresh Debian 12 machine needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DFOLVAR_WERROR=ON

.PHONY: all deps configure build run test demo bench-window clean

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

# The demo and the window benchmark run an optimised build.
OPTIMISED = -DCMAKE_BUILD_TYPE=RelWithDebInfo

demo: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(OPTIMISED)
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target folvar-configurator kestal-sim folvar-programmer-standin
	scripts/demo.sh $(BUILD_DIR)

bench-window: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(OPTIMISED)
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target folvar-window-bench
	$(BUILD_DIR)/bin/folvar-window-bench

clean:
	rm -rf $(BUILD_DIR)
