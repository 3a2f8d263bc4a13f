# make play   build the door and start a local game in play/
# make test   build everything with the sanitizers and run every test (the
#             fuzz targets replay their corpus; `make fuzz` runs them)
# make fuzz   build the fuzz targets with clang and run each for FUZZ_SECONDS
# make test-browser  the bulletin tests with the web page in headless Chromium
# make bench  build the benchmarks and print every measured figure beside its goal
# make package       the Debian package and the archive for amd64, arm64 and
#                    armhf, into packages/
# make package-test  install and try each package as a sysop would (root)
# make test-cross    build the tests for arm64 and armhf and run every one
#                    under qemu-user

BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make libgtest-dev libncurses-dev python3-pyte

.PHONY: all play test test-browser deps install clean fuzz fuzz-deps bench bench-deps \
        cross-deps package package-deps package-test test-cross

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUBIX_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Installs the Debian packages the build and the tests need, when missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${db:Status-Abbrev}\n' $$p 2>/dev/null | grep -q '^ii' \
	    || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get -o DPkg::Lock::Timeout=600 \
	    install -y -qq $$missing; fi

play: all
	@tools/prepare-play.sh play $(BUILD)
	cd play && ../$(BUILD)/qubix LOC

test: deps
	@$(MAKE) --no-print-directory deps PACKAGES="chromium"
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUBIX_SANITIZE=ON -DQUBIX_WERROR=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The sysop tool's bulletin tests alone, with the screenshot of the web
# bulletin in headless Chromium (Debian's chromium, installed when missing,
# as `make test` does).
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

# Packages and cross builds. The other machines' compilers are Debian's cross
# compilers, their libraries Debian's multiarch packages of that machine
# (dpkg --add-architecture), and their programs run under qemu-user: the
# tests take the emulator from the build (CMAKE_CROSSCOMPILING_EMULATOR).
CROSS_ARCHES     := arm64 armhf
PACKAGE_ARCHES   := amd64 $(CROSS_ARCHES)
triplet_arm64    := aarch64-linux-gnu
triplet_armhf    := arm-linux-gnueabihf
CROSS_PACKAGES   := qemu-user $(foreach a,$(CROSS_ARCHES),g++-$(triplet_$(a)) \
                      libncurses-dev:$(a) libstdc++6:$(a) libgtest-dev:$(a))
PACKAGE_BUILD    ?= build-package
CROSS_BUILD      ?= build-cross

cross-deps:
	@for a in $(CROSS_ARCHES); do \
	  dpkg --print-foreign-architectures | grep -qx $$a && continue; \
	  echo "adding the architecture $$a"; \
	  $$( [ "$$(id -u)" = 0 ] || echo sudo ) dpkg --add-architecture $$a || exit 1; done
	@$(MAKE) --no-print-directory deps PACKAGES="$(CROSS_PACKAGES)"

package-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="dpkg-dev file lintian"

# Six files in packages/: qubix_<version>-<revision>_<arch>.deb and
# qubix-<version>-<revision>-<arch>.tar.gz for each machine.
package: deps package-deps cross-deps
	rm -rf packages && mkdir packages
	@for a in $(PACKAGE_ARCHES); do \
	  toolchain=$$( [ $$a = amd64 ] || echo -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$$a.cmake ); \
	  cmake -S . -B $(PACKAGE_BUILD)-$$a $$toolchain -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUBIX_TESTS=OFF >/dev/null && \
	  cmake --build $(PACKAGE_BUILD)-$$a -j $(JOBS) && \
	  rm -rf $(PACKAGE_BUILD)-$$a/packages && \
	  (cd $(PACKAGE_BUILD)-$$a && cpack >/dev/null) && \
	  cp $(PACKAGE_BUILD)-$$a/packages/*.deb $(PACKAGE_BUILD)-$$a/packages/*.tar.gz packages/ || exit 1; \
	done
	@ls -l packages

# Installs the amd64 package on this machine and removes it afterwards.
package-test: package
	/usr/bin/python3 -m unittest -v tests/package/test_packages.py

# The test build of each other machine, without the sanitizers (they do not
# run under qemu-user), every test run emulated.
test-cross: deps cross-deps $(addprefix test-cross-,$(CROSS_ARCHES))

test-cross-%: deps cross-deps
	cmake -S . -B $(CROSS_BUILD)-$* -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$*.cmake \
	  -DCMAKE_BUILD_TYPE=Debug -DQUBIX_WERROR=ON >/dev/null
	cmake --build $(CROSS_BUILD)-$* -j $(JOBS)
	cd $(CROSS_BUILD)-$* && ctest --output-on-failure -j $(JOBS) --timeout 600

install: all
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TEST_BUILD)-fuzz $(FUZZ_BUILD) $(BENCH_BUILD) packages \
	  $(addprefix $(PACKAGE_BUILD)-,$(PACKAGE_ARCHES)) $(addprefix $(CROSS_BUILD)-,$(CROSS_ARCHES))
