# The two commands of the README: `make run` and `make test`; each installs what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
CMAKE ?= cmake
PREFIX ?= /usr/local

.PHONY: all deps configure build build-sanitize run test bench install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || $(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	$(CMAKE) --build $(BUILD_DIR)

# The core (parser, table, lookup, command line) once more, under AddressSanitizer and UBSan.
build-sanitize: deps
	@test -f $(SANITIZE_DIR)/CMakeCache.txt || $(CMAKE) -S . -B $(SANITIZE_DIR) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DTOVRAND_CORE_ONLY=ON -DTOVRAND_SANITIZE=ON
	$(CMAKE) --build $(SANITIZE_DIR)

# Builds the window alone: the tests and benchmarks wait for `make test` and `make bench`.
run: configure
	$(CMAKE) --build $(BUILD_DIR) --target tovrand
	$(BUILD_DIR)/bin/tovrand

test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure

bench: build
	$(CMAKE) --build $(BUILD_DIR) --target run-benchmarks

# Installs under PREFIX (default /usr/local), below DESTDIR when that is set.
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package: $(BUILD_DIR)/veskaro_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
