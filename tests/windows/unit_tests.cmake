# The unit tests of the Windows build, run under Wine by `make test-windows`.
# GoogleTest is built from Debian's sources with the cross compiler. The
# tests that need the fake HTTP servers, pseudo-terminals or child
# processes of the POSIX support code are left out; the Windows side of
# the network is tested against servers on the build machine (see
# scripts/test-windows.sh).
set(OFFERKEEP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${OFFERKEEP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)  # not our code: its warnings are not ours to fix
endforeach()

offerkeep_sorted_sources(support ${OFFERKEEP_TEST_SUPPORT_SOURCES} ${OFFERKEEP_TEST_SUPPORT_WINDOWS_SOURCES})
add_library(offerkeep_test_support STATIC ${support})
target_include_directories(offerkeep_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(offerkeep_test_support PUBLIC offerkeep_plugin gtest gmock)
target_compile_options(offerkeep_test_support PRIVATE -O0 -g1)

offerkeep_sorted_sources(unit ${OFFERKEEP_UNIT_TESTS})
add_executable(unit_tests ${unit} ${OFFERKEEP_UNIT_TESTS_WINDOWS})
target_compile_options(unit_tests PRIVATE -O0 -g1)
target_link_libraries(unit_tests PRIVATE offerkeep_test_support gtest_main)
# Unoptimised, GCC 12 emits C++23's inline std::type_info::operator== where
# mingw-w64's static libstdc++ also defines it: the two are the same code.
target_link_options(unit_tests PRIVATE -Wl,--allow-multiple-definition)
set_target_properties(unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
