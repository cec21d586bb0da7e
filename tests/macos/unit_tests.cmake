# The unit tests of a macOS cross build: compiled and linked, not run here
# (nothing on this machine runs Mach-O). GoogleTest and GoogleMock are
# built from Debian's sources with the cross compiler. Left out: the tests that start a fake
# HTTP server (it is built on cpp-httplib and OpenSSL, which have no macOS
# copies here).
set(OFFERKEEP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
include(${CMAKE_SOURCE_DIR}/cmake/TestBuilds.cmake)
offerkeep_googletest_from_source(${OFFERKEEP_GOOGLETEST_SOURCE} gtest gtest_main)

offerkeep_sorted_sources(support ${OFFERKEEP_TEST_SUPPORT_SOURCES} ${OFFERKEEP_TEST_SUPPORT_POSIX_SOURCES})
add_library(offerkeep_test_support STATIC ${support})
target_include_directories(offerkeep_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(offerkeep_test_support PUBLIC offerkeep_plugin gtest)
target_compile_options(offerkeep_test_support PRIVATE -O0 -g1)
set_source_files_properties(support/process.cpp PROPERTIES COMPILE_DEFINITIONS
                            OFFERKEEP_BINARY_DIR="${CMAKE_BINARY_DIR}")

offerkeep_sorted_sources(unit ${OFFERKEEP_UNIT_TESTS} ${OFFERKEEP_UNIT_TESTS_POSIX})
add_executable(unit_tests ${unit})
target_compile_options(unit_tests PRIVATE -O0 -g1)
target_link_libraries(unit_tests PRIVATE offerkeep_test_support gtest_main)
set_target_properties(unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
