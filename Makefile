# Thin wrapper over CMake. `make run` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize asan tsan fuzz clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DINTRO_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds and runs the intro in a window (it reads build/images.dat).
run: build
	cd $(BUILD) && ./intro

# Builds and runs the whole test suite.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The suite again under AddressSanitizer + UndefinedBehaviorSanitizer, and
# under ThreadSanitizer.
asan: deps
	cmake -S . -B build-asan -DINTRO_WERROR=ON -DINTRO_SANITIZE=address -DINTRO_BENCHMARKS=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B build-tsan -DINTRO_WERROR=ON -DINTRO_SANITIZE=thread -DINTRO_BENCHMARKS=OFF
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

sanitize: asan tsan

# A bounded fuzzing run of the image loader's two targets (clang, libFuzzer).
fuzz: deps
	scripts/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-fuzz-coverage
