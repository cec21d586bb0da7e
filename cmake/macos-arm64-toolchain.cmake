# macOS on Apple processors, built and linked with Zig (`make macos-arm64`).
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(OFFERKEEP_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos-toolchain.cmake)
