# The project's entry points. `make run` and `make test` do all set-up on a fresh Debian machine.
JOBS        ?= $(shell nproc)
DEMO_OUT    ?= build/demo
FUZZ_SECONDS ?= 300
CLI_DEV     := build/dev/larkmoor
CLI_REL     := build/release/larkmoor

.PHONY: deps build run test test-null test-tsan bench fuzz demo levels format lint docs clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

# Packs the demo content and runs the host on it for a few hundred frames: in a window when there is a
# window system, headless otherwise.
demo: build
	$(CLI_DEV) pack --scripts examples/demo/scripts $(if $(wildcard examples/demo/res),--res examples/demo/res) --out $(DEMO_OUT)

# The demo against local update, login and game servers on free ports (scripts/run-demo): a window
# when there is a window system, headless otherwise; FRAMES=0 runs until the window is closed.
FRAMES ?= 600
run: build
	scripts/run-demo --cli $(CLI_DEV) --frames $(FRAMES)

test: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)

# The null back ends only (-DLARKMOOR_BACKENDS=null): no SDL, OpenAL or libsndfile; the tests that need
# a window, pixels or sound are not built.
test-null: deps
	cmake --preset null >/dev/null
	cmake --build --preset null -j $(JOBS)
	ctest --preset null -j $(JOBS)

test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/run-all $(CLI_REL)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz/tests/fuzz $(FUZZ_SECONDS)

# Lays out every C++ source by .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The cheap text habits first (scripts/check-habits: opening lines; commit subjects since main), then
# clang-tidy with the checks of .clang-tidy over the sources of the dev build's compile_commands.json.
lint: deps
	scripts/check-habits $(if $(shell git rev-parse -q --verify main 2>/dev/null),--commits main)
	cmake --preset dev >/dev/null
	scripts/lint build/dev $(JOBS)

# The demo's levels: the level editor's files exported as the Lua configuration the game requires
# (tests/integration/DemoGameTest fails while the shipped files differ).
DEMO_LEVELS = $(patsubst examples/demo/app-data/MapEditor/Config/map_%.json,%,$(wildcard examples/demo/app-data/MapEditor/Config/map_*.json))
levels: build
	$(CLI_DEV) level export --app-data examples/demo/app-data --out examples/demo/scripts/Config/MapConfig $(DEMO_LEVELS)

# The references printed from the code: the script reference from the binding tables, the member
# tables of the UI package reference from the package readers' tables (its prose kept); a test fails
# while a committed file differs.
docs: build
	$(CLI_DEV) docs scripting --out docs/scripting.md
	$(CLI_DEV) docs ui-packages docs/ui-packages.md --out docs/ui-packages.md

clean:
	rm -rf build
