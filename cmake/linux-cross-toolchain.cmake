# Cross-building for Linux on another processor with Debian's cross compilers
# (g++-<triplet>). Two variables, given on the command line:
#   OFFERKEEP_TARGET_ARCH  the Debian name of the processor: arm64, ppc64el or s390x
#   OFFERKEEP_TARGET_ROOT  the folder scripts/target-root.sh filled with that
#                          processor's libraries and headers
# The root is the compiler's sysroot (the C++ runtime and the C library's
# headers still come with the cross compiler) and qemu-user's `-L`: the tests
# run under `qemu-<arch>-static -L <root>`, named explicitly, since no binfmt
# handler is registered for foreign programs.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OFFERKEEP_TARGET_ARCH OFFERKEEP_TARGET_ROOT)
if(NOT OFFERKEEP_TARGET_ROOT)
  message(FATAL_ERROR "a Linux cross build needs -DOFFERKEEP_TARGET_ROOT=<folder of scripts/target-root.sh>")
endif()

if(OFFERKEEP_TARGET_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(offerkeep_triplet aarch64-linux-gnu)
  set(offerkeep_qemu qemu-aarch64-static)
elseif(OFFERKEEP_TARGET_ARCH STREQUAL "ppc64el")
  set(CMAKE_SYSTEM_PROCESSOR ppc64le)
  set(offerkeep_triplet powerpc64le-linux-gnu)
  set(offerkeep_qemu qemu-ppc64le-static)
elseif(OFFERKEEP_TARGET_ARCH STREQUAL "s390x")
  set(CMAKE_SYSTEM_PROCESSOR s390x)
  set(offerkeep_triplet s390x-linux-gnu)
  set(offerkeep_qemu qemu-s390x-static)
else()
  message(FATAL_ERROR "OFFERKEEP_TARGET_ARCH is '${OFFERKEEP_TARGET_ARCH}': arm64, ppc64el or s390x")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${offerkeep_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${offerkeep_triplet}-g++)
set(CMAKE_SYSROOT ${OFFERKEEP_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH ${OFFERKEEP_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${offerkeep_triplet})

# pkg-config reads the root's package files only, and names the root's folders.
set(ENV{PKG_CONFIG_LIBDIR} "${OFFERKEEP_TARGET_ROOT}/usr/lib/${offerkeep_triplet}/pkgconfig:${OFFERKEEP_TARGET_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${OFFERKEEP_TARGET_ROOT}")
set(ENV{PKG_CONFIG_PATH} "")

find_program(OFFERKEEP_QEMU ${offerkeep_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OFFERKEEP_QEMU} -L ${OFFERKEEP_TARGET_ROOT})
