# make play   build the door and start a local game in play/
# make test   build everything with the sanitizers and run every test

BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make libgtest-dev libncurses-dev python3-pyte

.PHONY: all play test deps install clean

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
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUBIX_SANITIZE=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

install: all
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
