# The two set-up commands: `make test` and `make demo`. Each installs what is
# missing, configures and builds before doing its job.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo bench clean format

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tour needs only the plug-in, the host stand-in and the sandbox.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox
	@bash scripts/demo.sh $(BUILD)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox rest_bench verify_bench
	@bash bench/run.sh $(BUILD)

format:
	@find src tests tools bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD)
