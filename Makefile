# Thin wrapper around CMake presets. `make run` starts the app, `make test` builds and runs every test.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

PACKAGES := g++ cmake ninja-build pkg-config ccache locales \
	qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev \
	nlohmann-json3-dev libicu-dev libssl-dev libxxhash-dev \
	libgtest-dev libgmock-dev \
	xvfb xauth openbox dbus dbus-x11 desktop-file-utils fonts-inter trayer \
	dpkg-dev lintian at-spi2-core python3-pyatspi python3-xlib \
	librsvg2-bin appstream man-db btrfs-progs
# One test pass runs under this locale (.ci/run).
LOCALES := de_DE.UTF-8

.PHONY: all deps configure build test run clean format package install uninstall package-e2e bench

all: build

# The fuzz preset builds with clang and LLVM's fuzzing runtime and linker as well.
deps:
	@LOCALES="$(LOCALES)" tools/install-deps.sh $(PACKAGES) $(if $(filter fuzz,$(PRESET)),$(FUZZ_PACKAGES))

$(BUILD_DIR)/build.ninja:
	cmake --preset $(PRESET)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Tests that need a session bus run inside their own dbus-run-session, one at a time: several of them own
# well-known names on that bus (a fake notification server) that the others must not see.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE dbus --no-tests=ignore
	cd $(BUILD_DIR) && dbus-run-session -- ctest --output-on-failure -j 1 -L dbus --no-tests=ignore

# The Debian package from the release build (Debian's hardening flags, no test switches, nothing but
# what it ships): build/release/disk-sorvik_*.deb.
package: deps
	$(MAKE) PRESET=release build
	cd build/release && cpack -G DEB

# The package installed with apt on a clean Debian 12 booted in a container of its own (systemd, the
# system bus, polkitd, the helper's socket), then purged: the newest package of build/release, the one just
# made. Downloads the base system once into build/clean-debian; needs root. Not part of `make test`: it
# takes several minutes and the network.
PACKAGE_E2E_PACKAGES := mmdebstrap systemd-container
package-e2e: package
	@tools/install-deps.sh $(PACKAGE_E2E_PACKAGES)
	tests/packaging/clean-install/run.sh "$$(ls -t build/release/disk-sorvik_*.deb | head -n 1)"

# The release build's tree under PREFIX (DESTDIR is honoured too); `make uninstall` with the same
# PREFIX and DESTDIR removes it. Administrator tasks need the polkit actions where polkitd reads them,
# /usr/share/polkit-1/actions: with another prefix they are refused (the Debian package has them).
PREFIX ?= /usr/local
# What each install wrote, and the folders it made, is recorded per DESTDIR and prefix in
# build/release/installed/ (cmake/Install.cmake): uninstalling one prefix leaves every other alone.
install:
	$(MAKE) PRESET=release build
	cmake -DBUILD=build/release -DPREFIX=$(PREFIX) -P cmake/Install.cmake

uninstall:
	cmake -DBUILD=build/release -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

# The benchmarks (bench/) are built on request, not by `make build`.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target sorvik_benchmarks

run: build
	@tools/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

# Fuzzing: the libFuzzer harnesses of fuzz/ under AddressSanitizer and UndefinedBehaviorSanitizer, built
# by the fuzz preset with clang in build/fuzz (`make PRESET=fuzz build` builds them alone). `make fuzz`
# builds them and runs each for FUZZ_SECONDS, FUZZ_JOBS at a time (fuzz/run.sh).
FUZZ_PACKAGES := clang libclang-rt-14-dev lld
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2

.PHONY: fuzz

fuzz:
	@$(MAKE) --no-print-directory PRESET=fuzz deps
	fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)
