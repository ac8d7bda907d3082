# SPDX-License-Identifier: MIT
# The two commands of the README, and a few more for developers.
# The test build and the release build sit side by side, and the play
# directory lies outside both: `make clean` never touches a player's results.
BUILD_TEST    := build
BUILD_RELEASE := build-release
PLAY_DIR      := play
PREFIX        ?= /usr/local
CMAKE_GEN     := -G Ninja
PROCTOR       := $(BUILD_RELEASE)/bin/proctor
# `make test WERROR=1` (as CI does) makes every compiler warning an error.
WERROR        ?= 0
WERROR_FLAG   := -DPROCTOR_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)
# The tests run side by side, as many at once as the machine has processors.
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: test play play-reset release install uninstall deb bench fuzz clean

test:
	@scripts/setup test
	cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPROCTOR_SANITIZE=ON $(WERROR_FLAG) >/dev/null
	cmake --build $(BUILD_TEST)
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS)

# Only what playing needs: the eight programs, itembank, proctor and the sample.
release:
	@scripts/setup play
	@[ -f $(BUILD_RELEASE)/build.ninja ] || cmake -S . -B $(BUILD_RELEASE) $(CMAKE_GEN) \
	    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(BUILD_RELEASE)

play: release
	@[ -f $(PLAY_DIR)/PARMS.TXT ] || $(PROCTOR) new $(PLAY_DIR)
	$(PROCTOR) $(PLAY_DIR)

play-reset: release
	rm -rf $(PLAY_DIR)
	$(PROCTOR) new $(PLAY_DIR)

# An install lists the files it put (installed_files.txt, a copy of CMake's
# list, which `make deb` rewrites) and the directories that stood before it
# (dirs_before_install.txt); uninstall removes those files and the
# directories that the install made.
install: release
	@{ [ ! -d "$(PREFIX)" ] || find "$(PREFIX)" -type d; } >$(BUILD_RELEASE)/dirs_before_install.txt
	cmake --install $(BUILD_RELEASE) --prefix $(PREFIX)
	cp $(BUILD_RELEASE)/install_manifest.txt $(BUILD_RELEASE)/installed_files.txt

uninstall:
	scripts/uninstall $(BUILD_RELEASE)/installed_files.txt $(PREFIX) $(BUILD_RELEASE)/dirs_before_install.txt

deb: release
	cd $(BUILD_RELEASE) && cpack
	@ls $(BUILD_RELEASE)/packages/proctor_*.deb

bench:
	@scripts/setup bench
	cmake -S . -B $(BUILD_RELEASE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DPROCTOR_BENCH=ON >/dev/null
	cmake --build $(BUILD_RELEASE) --target proctor_figures proctor_bench proctor_results_bench
	$(BUILD_RELEASE)/tests-bin/proctor_figures
	$(BUILD_RELEASE)/tests-bin/proctor_bench
	$(BUILD_RELEASE)/tests-bin/proctor_results_bench
	cmake --build $(BUILD_RELEASE) --target proctor_serve_bench
	$(BUILD_RELEASE)/tests-bin/proctor_serve_bench

clean:
	rm -rf $(BUILD_TEST) $(BUILD_RELEASE)

fuzz:
	@scripts/setup fuzz
	scripts/fuzz
