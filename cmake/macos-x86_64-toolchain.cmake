# macOS on Intel processors, built and linked with Zig (`make macos-x86_64`).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OFFERKEEP_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos-toolchain.cmake)
