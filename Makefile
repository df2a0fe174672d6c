# Lumora: set-up, build, run and test in one command each.
JOBS ?= $(shell nproc)
GEN  := -G Ninja
CTEST_FLAGS := --output-on-failure -j $(JOBS)

.PHONY: all deps build run install deb deb-check test test-release test-asan test-tsan test-fuzz bench screenshot help-screenshots clean

all: build

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

run: build
	./build/lumora

# Installs into PREFIX (default /usr/local), below DESTDIR when given (staged installs).
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

# The Debian package, build/lumora_<version>_<arch>.deb; deb-check installs it into a
# clean Debian 12 root (debootstrap, needs root) and starts it there.
deb: build
	cd build && cpack -G DEB

deb-check: deb
	./scripts/deb-check

# Every test: the release suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and the fuzzers.
test: deps
	$(MAKE) test-release
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) test-fuzz

test-release:
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)
	cd build && ctest $(CTEST_FLAGS)

test-asan:
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=address,undefined -DLUMORA_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest $(CTEST_FLAGS) -LE nosan

test-tsan:
	./scripts/run-tsan

test-fuzz:
	./scripts/run-fuzzers

bench: build
	./scripts/run-benchmarks

screenshot: build
	./scripts/screenshot

# The help guide's pictures (resources/help/images) of the real window.
help-screenshots: build
	./scripts/help-screenshots

clean:
	rm -rf build build-asan build-tsan build-fuzz
