# The two commands a newcomer needs: `make run` and `make test`.
# Both install the Debian packages first (scripts/install-deps, as root), then build.

BUILD      ?= build
GENERATOR  ?= Ninja
JOBS       ?= $(shell nproc)
WERROR     ?= ON
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=

.PHONY: all deps build run test package package-check sanitize tsan fuzz bench format clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G $(GENERATOR) -DTAVIR_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Debian package (build/tavir_<version>_<arch>.deb), with the dependencies dpkg-shlibdeps finds.
package: build
	cd $(BUILD) && cpack -G DEB

# Installs the package on this machine, checks what it placed and that it runs, and removes it
# again (CI runs this as root on a throwaway machine).
package-check: package
	scripts/check-package $(BUILD)

# AddressSanitizer + UndefinedBehaviorSanitizer build of every test.
sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DTAVIR_SANITIZE=address,undefined -DTAVIR_BENCH=OFF"

# ThreadSanitizer build of every test.
tsan:
	$(MAKE) test BUILD=build-tsan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIR_SANITIZE=thread -DTAVIR_BENCH=OFF -DTAVIR_UI=OFF"

# A short libFuzzer round over every file reader and report parser.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVIR_FUZZ=ON -DTAVIR_TESTS=OFF -DTAVIR_BENCH=OFF -DTAVIR_UI=OFF -DTAVIR_SANITIZE=address,undefined
	cmake --build build-fuzz -j $(JOBS) --target tavir_fuzzers
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
