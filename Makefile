# Thin wrapper around CMake presets. `make run` starts the app, `make test` builds and runs every test.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

PACKAGES := g++ cmake ninja-build pkg-config ccache locales \
	qt6-base-dev qt6-svg-dev libqt6svg6-dev libgl-dev \
	nlohmann-json3-dev libicu-dev libssl-dev libxxhash-dev \
	libgtest-dev libgmock-dev \
	xvfb xauth dbus dbus-x11
# One test pass runs under this locale (.ci/run).
LOCALES := de_DE.UTF-8

.PHONY: all deps configure build test run clean format

all: build

deps:
	@LOCALES="$(LOCALES)" tools/install-deps.sh $(PACKAGES)

$(BUILD_DIR)/build.ninja:
	cmake --preset $(PRESET)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Tests that need a session bus run inside their own dbus-run-session.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE dbus --no-tests=ignore
	cd $(BUILD_DIR) && dbus-run-session -- ctest --output-on-failure -j $(JOBS) -L dbus --no-tests=ignore

run: build
	@tools/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i
