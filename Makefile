# make play   build the door and start a local game in play/
# make test   build everything with the sanitizers and run every test (the
#             fuzz targets replay their corpus; `make fuzz` runs them)
# make fuzz   build the fuzz targets with clang and run each for FUZZ_SECONDS
# make test-browser  the bulletin tests with the web page in headless Chromium
# make bench  build the benchmarks and print every measured figure beside its goal

BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make libgtest-dev libncurses-dev python3-pyte

.PHONY: all play test test-browser deps install clean fuzz fuzz-deps bench bench-deps

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUBIX_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Installs the Debian packages the build and the tests need, when missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; fi

play: all
	@tools/prepare-play.sh play $(BUILD)
	cd play && ../$(BUILD)/qubix LOC

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUBIX_SANITIZE=ON -DQUBIX_WERROR=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The sysop tool's bulletin tests with the screenshot of the web bulletin in
# headless Chromium, which is installed here (Debian's chromium) when missing;
# without it `make test` skips the screenshot.
test-browser: deps
	@$(MAKE) --no-print-directory deps PACKAGES="chromium"
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUBIX_SANITIZE=ON -DQUBIX_WERROR=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS) --target qubix-sysop
	cd $(TEST_BUILD) && ctest --output-on-failure -R '^test_sysop[.]'

# The fuzz targets under tests/fuzz/, built with clang and libFuzzer in their
# own folder and run at once, each for FUZZ_SECONDS.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

fuzz-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="clang libclang-rt-14-dev"

fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUBIX_FUZZ=ON -DQUBIX_TESTS=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Benchmarks of the door over the fakes, then the figures of the real door
# process; never run by the tests.
BENCH_BUILD ?= build-bench

bench-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="libbenchmark-dev python3 strace"

bench: deps bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUBIX_TESTS=OFF -DQUBIX_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run_benchmarks.sh $(BENCH_BUILD)

install: all
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TEST_BUILD)-fuzz $(FUZZ_BUILD) $(BENCH_BUILD)
