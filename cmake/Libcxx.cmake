# The clang sanitizer build compiles the product against libc++, the C++
# library of Apple's toolchain, so that code only libstdc++ accepts fails here
# and not first on a Mac: the two libraries, the plug-in and the host
# stand-in, and the unit tests that need no HTTP server.
#
# Debian ships cpp-httplib, GoogleTest and libFuzzer compiled against
# libstdc++, and the two libraries cannot meet in one program. What links
# them (the sandbox, the test support's fake server, the tests that use them,
# the fuzz targets) stays on libstdc++ with copies of the two product
# libraries; the end-to-end tests among them start the libc++ plug-in and
# host stand-in as processes. The libc++ unit tests use GoogleTest compiled
# from Debian's sources. Only the copies carry the fuzzer's coverage.
#
# Included before any product target: the directory-wide options below reach
# every target, and offerkeep_libcxx_split() later moves the libstdc++ side
# back.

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
add_compile_options(-stdlib=libc++)
add_link_options(-stdlib=libc++)
get_directory_property(offerkeep_options COMPILE_OPTIONS)
list(REMOVE_ITEM offerkeep_options -fsanitize=fuzzer-no-link)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${offerkeep_options}")

# Moves targets to libstdc++; links to the product libraries go to their
# libstdc++ copies.
function(offerkeep_use_libstdcxx)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
      get_target_property(values ${target} ${property})
      if(values)
        list(REMOVE_ITEM values -stdlib=libc++)
        set_property(TARGET ${target} PROPERTY ${property} ${values})
      endif()
    endforeach()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${target} ${property})
      if(values)
        list(TRANSFORM values REPLACE "^(offerkeep_sdk|offerkeep_plugin)$" "\\1_libstdcxx")
        set_property(TARGET ${target} PROPERTY ${property} ${values})
      endif()
    endforeach()
  endforeach()
endfunction()

# Gives target `to` the values that target `from` has for the properties listed.
function(offerkeep_copy_properties from to)
  foreach(property ${ARGN})
    get_target_property(values ${from} ${property})
    if(values)
      set_property(TARGET ${to} PROPERTY ${property} ${values})
    endif()
  endforeach()
endfunction()

# A libstdc++ copy of a product library: the same sources and settings,
# with the fuzzer's coverage.
function(offerkeep_libstdcxx_copy original)
  get_target_property(sources ${original} SOURCES)
  add_library(${original}_libstdcxx STATIC ${sources})
  offerkeep_copy_properties(${original} ${original}_libstdcxx INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
                            INTERFACE_SYSTEM_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES
                            INTERFACE_LINK_LIBRARIES)
  target_compile_options(${original}_libstdcxx PRIVATE -fsanitize=fuzzer-no-link)
  offerkeep_use_libstdcxx(${original}_libstdcxx)
endfunction()

# Called at the end of the top-level list, when every target exists.
function(offerkeep_libcxx_split)
  offerkeep_libstdcxx_copy(offerkeep_sdk)
  offerkeep_libstdcxx_copy(offerkeep_plugin)
  offerkeep_use_libstdcxx(sandbox_certificates sandbox_platform offerkeep-sandbox offerkeep_test_support
                          unit_tests_libstdcxx e2e_tests stress_tests rest_bench verify_bench output_bench decode_bench)
  if(TARGET fuzz_targets)
    get_target_property(fuzz_targets fuzz_targets MANUALLY_ADDED_DEPENDENCIES)
    foreach(target ${fuzz_targets})
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    offerkeep_use_libstdcxx(${fuzz_targets})
  endif()
endfunction()

# Called at the end of tests/CMakeLists.txt, in its scope (its source file
# settings hold there): GoogleTest from source, a test support library
# without the fake server, and the unit tests split in two executables.
function(offerkeep_libcxx_tests)
  include(${CMAKE_SOURCE_DIR}/cmake/TestBuilds.cmake)
  offerkeep_googletest_from_source(${OFFERKEEP_GTEST_SOURCES} offerkeep_gtest_libcxx offerkeep_gtest_main_libcxx)

  get_target_property(support offerkeep_test_support SOURCES)
  list(FILTER support EXCLUDE REGEX "/fake_server\\.cpp$")
  add_library(offerkeep_test_support_libcxx STATIC ${support})
  offerkeep_copy_properties(offerkeep_test_support offerkeep_test_support_libcxx INCLUDE_DIRECTORIES
                            INTERFACE_INCLUDE_DIRECTORIES COMPILE_OPTIONS PRECOMPILE_HEADERS)
  target_link_libraries(offerkeep_test_support_libcxx PUBLIC offerkeep_plugin offerkeep_gtest_libcxx util)

  # Unit tests that start a fake server link cpp-httplib: they move to an
  # executable set up as unit_tests was, on libstdc++.
  get_target_property(sources unit_tests SOURCES)
  offerkeep_tests_with_fake_server(served ${sources})
  list(REMOVE_ITEM sources ${served})
  add_executable(unit_tests_libstdcxx ${served})
  offerkeep_copy_properties(unit_tests unit_tests_libstdcxx COMPILE_OPTIONS LINK_LIBRARIES
                            PRECOMPILE_HEADERS_REUSE_FROM RUNTIME_OUTPUT_DIRECTORY)
  gtest_discover_tests(unit_tests_libstdcxx DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

  set_target_properties(unit_tests PROPERTIES SOURCES "${sources}" PRECOMPILE_HEADERS_REUSE_FROM
                                                                   offerkeep_test_support_libcxx)
  set_property(TARGET unit_tests PROPERTY LINK_LIBRARIES offerkeep_test_support_libcxx offerkeep_gtest_main_libcxx)
endfunction()
