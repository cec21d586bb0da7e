# Windows on Arm, built and linked with Zig (`make windows-arm64`): mingw-w64's
# headers and C runtime as Zig ships them, on the Universal C Runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(OFFERKEEP_ZIG_TARGET aarch64-windows)
include(${CMAKE_CURRENT_LIST_DIR}/zig-toolchain.cmake)
