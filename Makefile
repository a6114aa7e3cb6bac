# Everything a fresh Debian 12 machine needs: `make run`, `make test` and `make package`.
BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DFOLVAR_WERROR=ON

.PHONY: all deps configure build run test package clean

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

# The .deb packages, from an optimised build of their own without the tests.
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DFOLVAR_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR) --parallel $(JOBS) --target package

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_DIR)
