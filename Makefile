# The two set-up commands: `make test` and `make demo`. Each installs what is
# missing of the packages it needs, configures and builds before doing its
# job; every other target installs the sets of packages of what it runs
# (scripts/install-deps.sh names them). OFFERKEEP_NO_INSTALL=1 installs
# nothing; a step that then fails names the packages of its sets that are
# missing.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Seconds per fuzz target: short in `make test`, as long as wanted with `make fuzz`.
FUZZ_SECONDS ?= 2

.PHONY: all deps configure build test test-sanitize fuzz demo bench windows test-windows clean format

all: build

# $(call needs,SETS,COMMAND): the command, after the sets' missing packages
# are installed; if it fails, the packages of the sets still missing are named.
needs = bash scripts/install-deps.sh $(1) -- $(2)

# The native build folder, which the tests use: configured with the test
# set's packages (and those of the sets named).
configure-native = $(call needs,test $(1),cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)) >/dev/null

deps:
	@bash scripts/install-deps.sh test

configure:
	@$(configure-native)

build: configure
	@$(call needs,test,cmake --build $(BUILD) -j $(JOBS))

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The clang that builds the sanitizer suite and the fuzz targets (empty: none,
# and the suite is built with the default compiler, without fuzz targets).
SANITIZE_CXX = $(shell bash scripts/find-clang.sh)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# a short run of every fuzz target, all from one build in a folder of its own.
# (The packages first: make expands a recipe whole before its first line
# runs, and the clang is looked for then.)
.PHONY: sanitize-deps
sanitize-deps:
	@bash scripts/install-deps.sh sanitize

test-sanitize: sanitize-deps
	@$(call needs,sanitize,cmake -S . -B $(BUILD)-sanitize -G Ninja $(CMAKE_FLAGS) -DOFFERKEEP_SANITIZE=ON \
	  $(if $(SANITIZE_CXX),-DCMAKE_CXX_COMPILER=$(SANITIZE_CXX))) >/dev/null
	@$(call needs,sanitize,cmake --build $(BUILD)-sanitize -j $(JOBS))
	@cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)
	@JOBS=$(JOBS) bash tests/fuzz/run.sh $(BUILD)-sanitize $(FUZZ_SECONDS)

fuzz:
	@$(call needs,sanitize,env JOBS=$(JOBS) bash tests/fuzz/run.sh $(BUILD)-sanitize $(FUZZ_SECONDS) $(FUZZ_TARGETS))

# The tour installs what a user installs: the release build of the plug-in
# (the one `make linux-amd64` builds for the release archive), with the host
# stand-in and the sandbox from the same folder. Needs no test package.
demo: linux-amd64
	@$(call needs,demo,cmake --build $(RELEASE_BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox)
	@bash scripts/demo.sh $(RELEASE_BUILD)

bench:
	@$(call configure-native,bench)
	@$(call needs,bench,cmake --build $(BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox rest_bench verify_bench output_bench decode_bench)
	@bash bench/run.sh $(BUILD)

# How every build for another system, and every release build, is
# configured: a release build (no debugging tables in what users install;
# -O2 as the native build, since at -O3 GCC 12 reports impossible overlaps
# in std::string's inlined copies).
RELEASE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
# The builds for other systems take the catalog packer from the native build.
PACKER_FLAGS = -DOFFERKEEP_EMBED_CATALOGS=$(abspath $(BUILD))/build_tools/embed_catalogs
.PHONY: packer
packer: configure
	@$(call needs,test,cmake --build $(BUILD) -j $(JOBS) --target embed_catalogs)

# The Windows build, cross-compiled with mingw-w64: offerkeep.exe and the
# unit tests in $(BUILD)-windows. The native build also serves the Windows
# tour (sandbox and host stand-in).
windows: packer
	@$(call needs,windows,cmake -S . -B $(BUILD)-windows $(RELEASE_FLAGS) $(CMAKE_FLAGS) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake $(PACKER_FLAGS)) >/dev/null
	@$(call needs,windows,cmake --build $(BUILD)-windows -j $(JOBS))

# The Windows unit tests under Wine, then the tour of every command with
# offerkeep.exe against the native sandbox, compared with the native build.
test-windows: windows
	@$(call needs,test,cmake --build $(BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox)
	@$(call needs,windows,bash scripts/test-windows.sh $(BUILD) $(BUILD)-windows)

# ---- macOS (Apple and Intel processors) and Windows on Arm, with Zig ----
# Built and linked here, run nowhere: nothing on this machine runs Mach-O,
# and Debian's Wine does not run Windows on Arm programs. Release builds as
# `make windows`. The Zig compiler is the one pinned in cmake/zig
# (scripts/install-deps.sh zig), which keeps a cache of its own.
.PHONY: macos-arm64 macos-x86_64 windows-arm64 zig-deps
ZIG_CMAKE_FLAGS = $(RELEASE_FLAGS) -DCCACHE_PROGRAM=OFF $(PACKER_FLAGS) $(CMAKE_FLAGS)

zig-deps:
	@bash scripts/install-deps.sh zig

# The plug-in and the unit tests that need no HTTP server.
macos-arm64 macos-x86_64: macos-%: packer zig-deps
	@$(call needs,macos,cmake -S . -B $(BUILD)-macos-$* $(ZIG_CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/macos-$*-toolchain.cmake) >/dev/null
	@$(call needs,macos,cmake --build $(BUILD)-macos-$* -j $(JOBS) --target offerkeep unit_tests)

# The plug-in alone, with zlib built from the sources Debian ships.
windows-arm64: packer zig-deps
	@$(call needs,zig zlib-source,bash scripts/build-zlib.sh aarch64-windows-gnu $(BUILD)-windows-arm64/zlib)
	@$(call needs,zig,cmake -S . -B $(BUILD)-windows-arm64 $(ZIG_CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/windows-arm64-toolchain.cmake \
	  -DOFFERKEEP_TESTS=OFF -DZLIB_INCLUDE_DIR=$(abspath $(BUILD))-windows-arm64/zlib/include \
	  -DZLIB_LIBRARY=$(abspath $(BUILD))-windows-arm64/zlib/lib/libz.a) >/dev/null
	@$(call needs,zig,cmake --build $(BUILD)-windows-arm64 -j $(JOBS) --target offerkeep)
# ---- end of macOS and Windows on Arm ----

# ---- Linux on other processors: arm64, ppc64el, s390x ----
# Cross-built with Debian's cross compilers against a folder of that
# processor's Debian packages ($(BUILD)-linux-<arch>/root, from
# scripts/target-root.sh), as release builds like `make windows`.
# `make linux-<arch>` builds
# $(BUILD)-linux-<arch>/offerkeep and the unit tests; `make test-linux-<arch>`
# runs them under qemu-user (named explicitly, no binfmt handler), compares
# the metadata answer with the native build's and runs the tour against the
# native sandbox (scripts/test-linux-cross.sh).
LINUX_CROSS = linux-arm64 linux-ppc64el linux-s390x
.PHONY: $(LINUX_CROSS) $(addprefix test-,$(LINUX_CROSS))

$(LINUX_CROSS): linux-%: packer
	@$(call needs,cross-$*,bash scripts/target-root.sh $* $(BUILD)-linux-$*/root)
	@$(call needs,cross-$*,cmake -S . -B $(BUILD)-linux-$* $(RELEASE_FLAGS) --no-warn-unused-cli $(CMAKE_FLAGS) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross-toolchain.cmake -DOFFERKEEP_TARGET_ARCH=$* \
	  -DOFFERKEEP_TARGET_ROOT=$(abspath $(BUILD)-linux-$*)/root $(PACKER_FLAGS)) >/dev/null
	@$(call needs,cross-$*,cmake --build $(BUILD)-linux-$* -j $(JOBS) --target offerkeep unit_tests)

$(addprefix test-,$(LINUX_CROSS)): test-linux-%: linux-%
	@$(call needs,test,cmake --build $(BUILD) -j $(JOBS) --target offerkeep sk offerkeep-sandbox)
	@$(call needs,cross-$*,env JOBS=$(JOBS) bash scripts/test-linux-cross.sh $* $(BUILD) $(BUILD)-linux-$*)

format:
	@bash scripts/install-deps.sh format
	@find src tests tools bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-windows $(addprefix $(BUILD)-,$(LINUX_CROSS)) \
	  $(BUILD)-macos-arm64 $(BUILD)-macos-x86_64 $(BUILD)-windows-arm64

# Release archives --------------------------------------------------------
# linux-amd64: a release build of the plug-in alone (no tests), configured
# as the other targets' builds are. `make dist` builds every target of the
# table in scripts/dist.sh that this Makefile has (a target's folder is
# reused as it is: `make windows` is that target's release build) and packs
# one archive per target, reproducibly, with dist/SHA256SUMS.
.PHONY: linux-amd64 dist clean-dist

RELEASE_BUILD = $(BUILD)-linux-amd64
linux-amd64:
	@$(call needs,demo,cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS) $(CMAKE_FLAGS) -DOFFERKEEP_TESTS=OFF) >/dev/null
	@$(call needs,demo,cmake --build $(RELEASE_BUILD) -j $(JOBS) --target offerkeep)

dist:
	@$(call needs,dist,env BUILD=$(BUILD) JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/dist.sh)

clean: clean-dist
clean-dist:
	rm -rf $(BUILD)-linux-amd64 dist

# Two clones of the last commit in other folders, `make dist` in each (one
# without the compiler cache), compared (scripts/check-dist.sh).
.PHONY: check-dist
check-dist:
	@$(call needs,dist,env JOBS=$(JOBS) bash scripts/check-dist.sh $(CHECK_DIST_DIR))
