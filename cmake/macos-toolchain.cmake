# macOS with Zig: what both processors share.
set(CMAKE_SYSTEM_NAME Darwin)
include(${CMAKE_CURRENT_LIST_DIR}/zig-toolchain.cmake)
# zlib is the system's /usr/lib/libz.1.dylib. Zig ships its header but no
# library to link against: the stub names the library and the functions
# taken from it, and the link records the import.
set(ZLIB_INCLUDE_DIR ${OFFERKEEP_ZIG_ROOT}/lib/libc/include/any-macos-any CACHE PATH "")
set(ZLIB_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/macos/libz.tbd CACHE FILEPATH "")
