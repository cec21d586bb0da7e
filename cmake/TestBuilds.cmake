# What the test builds for another C++ library (libc++) or another system
# (macOS) share.

# GoogleTest and GoogleMock built from Debian's sources (package googletest)
# with the compiler and C++ library of the build that asks for them, where
# the system's compiled copies do not fit. The two libraries are named by
# the caller; they are third-party code, built as it is, without this
# project's warnings.
function(offerkeep_googletest_from_source source gtest_target main_target)
  set(gtest ${source}/googletest)
  set(gmock ${source}/googlemock)
  add_library(${gtest_target} STATIC ${gtest}/src/gtest-all.cc ${gmock}/src/gmock-all.cc)
  target_include_directories(${gtest_target} SYSTEM PUBLIC ${gtest}/include ${gmock}/include)
  target_include_directories(${gtest_target} PRIVATE ${gtest} ${gmock})
  target_link_libraries(${gtest_target} PUBLIC Threads::Threads)
  add_library(${main_target} STATIC ${gtest}/src/gtest_main.cc)
  target_link_libraries(${main_target} PUBLIC ${gtest_target})
  foreach(target ${gtest_target} ${main_target})
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options)
    endif()
    list(FILTER options EXCLUDE REGEX "^-W")
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options};-w" UNITY_BUILD OFF)
  endforeach()
endfunction()
