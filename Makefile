# Thin wrapper over CMake. `make run` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

WEB_BUILD ?= build-web
WINDOWS_BUILD ?= build-windows

.PHONY: all deps test-deps configure build run test install uninstall sanitize asan tsan \
  fuzz web web-test windows windows-test deb deb-test clean

all: build

# The packages building and running need (compiler, CMake, SDL2, giflib,
# libpng, zlib), and those the tests need besides.
deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh test

configure: deps
	cmake -S . -B $(BUILD) -DINTRO_WERROR=ON $(CMAKE_FLAGS)

# The programs, imagetool and drawpictures, images.dat and the rest of what
# `make install` installs; the tests and benchmarks are built by `make test`.
build: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

# Builds and runs the intro in a window (it reads build/images.dat).
run: build
	cd $(BUILD) && ./intro

# Installs the programs, images.dat, the manual pages, the desktop entry,
# the metainfo and the icons under PREFIX (DESTDIR stages the install), and
# a list of what it installed, for `make uninstall`.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` to PREFIX installed there.
uninstall:
	@scripts/uninstall.sh "$(DESTDIR)$(PREFIX)"

# Builds everything and runs the whole test suite.
test: test-deps
	cmake -S . -B $(BUILD) -DINTRO_WERROR=ON -DINTRO_TESTS_REQUIRED=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The suite again under AddressSanitizer + UndefinedBehaviorSanitizer, and
# under ThreadSanitizer.
asan: test-deps
	cmake -S . -B build-asan -DINTRO_WERROR=ON -DINTRO_TESTS_REQUIRED=ON -DINTRO_SANITIZE=address -DINTRO_BENCHMARKS=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

tsan: test-deps
	cmake -S . -B build-tsan -DINTRO_WERROR=ON -DINTRO_TESTS_REQUIRED=ON -DINTRO_SANITIZE=thread -DINTRO_BENCHMARKS=OFF
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

sanitize: asan tsan

# A bounded fuzzing run of the image loader's two targets (clang, libFuzzer).
fuzz: test-deps
	scripts/fuzz.sh

# The browser page: $(WEB_BUILD)/intro.html, one self-contained file, and
# $(WEB_BUILD)/site/, the same page as split files for a web server. The
# page embeds images.dat, which the native build makes, and its tests
# compare it with the native intro-capture.
web:
	@scripts/install-deps.sh web
	cmake -S . -B $(BUILD) -DINTRO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target images_dat icons intro-capture
	emcmake cmake -S . -B $(WEB_BUILD) -DINTRO_WERROR=ON \
	  -DINTRO_IMAGES_DAT=$(abspath $(BUILD))/images.dat \
	  -DINTRO_CAPTURE=$(abspath $(BUILD))/intro-capture
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page in headless Chromium (label web).
web-test: web
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

# The Windows programs, cross-built with mingw-w64:
# $(WINDOWS_BUILD)/krandolite-intro-windows-x64.zip, with the images.dat
# and the icon of the native build.
windows:
	@scripts/install-deps.sh
	@scripts/windows-deps.sh build
	cmake -S . -B $(BUILD) -DINTRO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target images_dat intro-capture icons
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DINTRO_WERROR=ON -DBUILD_TESTING=OFF \
	  -DINTRO_IMAGES_DAT=$(abspath $(BUILD))/images.dat \
	  -DINTRO_ICON_PNG=$(abspath $(BUILD))/dist/icon-256.png
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The zip's programs under Wine, held to the native programs' output.
windows-test:
	@scripts/install-deps.sh test
	@scripts/windows-deps.sh test
	$(MAKE) windows
	cmake --build $(BUILD) -j $(JOBS) --target close_window
	scripts/windows-test.sh $(WINDOWS_BUILD) $(BUILD)

# The Debian package: build-deb/krandolite-intro_VERSION_amd64.deb, built
# by dpkg-buildpackage from debian/ in a copy of the tree.
deb:
	@scripts/install-deps.sh deb
	scripts/make-deb.sh build-deb

# The package built twice (the same bytes), checked by lintian, installed
# with apt-get, run and removed again (tests/deb).
deb-test:
	@scripts/install-deps.sh deb
	tests/deb/deb_test.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-fuzz-coverage $(WEB_BUILD) $(WINDOWS_BUILD) \
	  build-deb build-deb-again
