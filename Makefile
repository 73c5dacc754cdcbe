# Entry points. Each target installs what this machine lacks before it builds.
BUILD      := build
FUZZ_BUILD := build/fuzz
WIN_BUILD  := build/win
JOBS       ?= $(shell nproc)
# Release: the optimiser's warnings (-Werror) come up in the build the tests run on, and
# what ships is what is tested. RelWithDebInfo and Debug build as well.
BUILD_TYPE ?= Release
FUZZ_SECONDS ?= 300

.PHONY: build client run test fuzz fuzz-build bench format lint win mapdata

build: client
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS)

# The client is built into web/, which the host embeds.
client:
	scripts/setup.sh core npm
	@if [ -f client/package.json ]; then cd client && npm run build; fi

# Builds only the two programs it starts, not the tests.
run: client
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS) --target zelvora zelvora-backend
	@scripts/run.sh

test: build fuzz-build win
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cd mapdata/js-check && npm test
	@if [ -f client/package.json ]; then scripts/setup.sh browser && cd client && npm run check; fi
	scripts/win_smoke.sh $(WIN_BUILD)
	FUZZ_SECONDS=60 scripts/fuzz.sh $(FUZZ_BUILD)

# Regenerates the committed map files from the synthetic extract, byte for byte.
mapdata:
	scripts/setup.sh core npm
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS) --target zelvora-mapdata zelvora-mapdata-synth
	mapdata/regenerate.sh $(BUILD)

# The Windows executable, cross-compiled with mingw-w64.
win: client
	scripts/setup.sh core win
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN_BUILD) -j $(JOBS)

fuzz-build:
	scripts/setup.sh core
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DZELVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh $(FUZZ_BUILD)

bench: build
	scripts/setup.sh bench
	bench/asset_server.sh $(BUILD)
	cd client && npm run bench:routing && npm run bench:pos && npm run bench:manager && npm run bench:map

format:
	scripts/setup.sh lint
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
	@if [ -f client/package.json ]; then cd client && npm run format; fi

lint: build
	scripts/setup.sh lint
	git ls-files 'host/*.cpp' 'server/*.cpp' 'platform/other/*.cpp' 'platform/rules/*.cpp' 'common/*.cpp' 'backend/*.cpp' \
	  | xargs -r clang-tidy -p $(BUILD) --quiet
	@if [ -f client/package.json ]; then cd client && npm run lint; fi
