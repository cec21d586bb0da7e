# The clang sanitizer build compiles the product against libc++, the C++
# library of Apple's toolchain, so that code only libstdc++ accepts fails here
# and not first on a Mac: the two libraries, the plug-in and the host
# stand-in, and the unit tests that need no HTTP server.
#
# Debian ships cpp-httplib, GoogleTest and libFuzzer compiled against
# libstdc++, and the two libraries cannot meet in one program. What links
# them (the sandbox, the test support's fake server, the tests that use them,
# the fuzz targets) stays on libstdc++ with copies of the two product
# libraries (offerkeep_sdk_libstdcxx, offerkeep_plugin_libstdcxx); the
# end-to-end tests among them start the libc++ plug-in and host stand-in as
# processes. The libc++ unit tests use GoogleTest compiled from Debian's
# sources. Only the copies carry the fuzzer's coverage.
#
# Sets OFFERKEEP_LIBCXX, and defines offerkeep_libcxx: what links it is
# compiled and linked against libc++.

option(OFFERKEEP_SANITIZE_LIBCXX "Compile the clang sanitizer build's product against libc++" ON)
if(NOT OFFERKEEP_SANITIZE_LIBCXX)
  return()
endif()
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -stdlib=libc++)
set(CMAKE_REQUIRED_LINK_OPTIONS -stdlib=libc++)
check_cxx_source_compiles("#include <expected>
#include <string>
int main() { std::expected<std::string, int> e(\"x\"); return e->size() == 1 ? 0 : 1; }" OFFERKEEP_HAVE_LIBCXX)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

set(OFFERKEEP_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources, for the libc++ unit tests")
if(NOT OFFERKEEP_HAVE_LIBCXX OR NOT EXISTS ${OFFERKEEP_GTEST_SOURCES}/googletest/src/gtest-all.cc)
  message(WARNING "libc++ or GoogleTest's sources are missing (scripts/install-deps.sh installs them): "
                  "the sanitizer build uses libstdc++ alone")
  return()
endif()
set(OFFERKEEP_LIBCXX ON)
add_library(offerkeep_libcxx INTERFACE)
target_compile_options(offerkeep_libcxx INTERFACE -stdlib=libc++)
target_link_options(offerkeep_libcxx INTERFACE -stdlib=libc++)
