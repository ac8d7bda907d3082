# The two commands of the README, and a few more for developers.
BUILD_TEST    := build
BUILD_RELEASE := build/release
PLAY_DIR      := build/play
CMAKE_GEN     := -G Ninja

.PHONY: test play play-reset release bench fuzz clean

test:
	cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPROCTOR_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_TEST)
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j 2

$(BUILD_RELEASE)/build.ninja:
	cmake -S . -B $(BUILD_RELEASE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

release: $(BUILD_RELEASE)/build.ninja
	cmake --build $(BUILD_RELEASE)

play: release
	@if [ ! -f $(PLAY_DIR)/PARMS.TXT ]; then scripts/lay-out-sample $(BUILD_RELEASE) $(PLAY_DIR); fi
	cd $(PLAY_DIR) && ../release/bin/SPLASH

play-reset: release
	rm -rf $(PLAY_DIR)
	scripts/lay-out-sample $(BUILD_RELEASE) $(PLAY_DIR)

bench: release
	cmake --build $(BUILD_RELEASE) --target proctor_figures proctor_bench
	$(BUILD_RELEASE)/tests-bin/proctor_figures
	$(BUILD_RELEASE)/tests-bin/proctor_bench

clean:
	rm -rf build

fuzz:
	scripts/fuzz
