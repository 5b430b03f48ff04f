# The two commands of the README: `make run` and `make test`; each installs what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
CMAKE ?= cmake

.PHONY: all deps build build-sanitize run test bench windows-test clean

all: build

deps:
	@scripts/install-deps

build: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || $(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD_DIR)

# The core (parser, table, lookup, command line) once more, under AddressSanitizer and UBSan.
build-sanitize: deps
	@test -f $(SANITIZE_DIR)/CMakeCache.txt || $(CMAKE) -S . -B $(SANITIZE_DIR) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DTOVRAND_CORE_ONLY=ON -DTOVRAND_SANITIZE=ON
	$(CMAKE) --build $(SANITIZE_DIR)

run: build
	$(BUILD_DIR)/bin/tovrand

test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure

bench: build
	$(CMAKE) --build $(BUILD_DIR) --target run-benchmarks

# Cross-built for 64-bit Windows and tested under wine; the window too when a prebuilt Qt for
# Windows is found (see scripts/windows-test).
windows-test:
	scripts/windows-test

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-windows
