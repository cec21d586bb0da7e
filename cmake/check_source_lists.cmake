# Fails when a source file under src/, tests/, tools/ or bench/, or a message
# catalog under src/, is in no list of the build, or when a file of a list
# does not exist.
#
#   cmake -DLISTED=<file of the listed paths, one a line> -DROOT=<source folder> -P check_source_lists.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var LISTED ROOT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "usage: cmake -DLISTED=<file> -DROOT=<folder> -P check_source_lists.cmake")
  endif()
endforeach()

file(STRINGS ${LISTED} listed)
set(globs)
foreach(folder src tests tools bench)
  foreach(extension c cc cpp cxx)
    list(APPEND globs ${ROOT}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE found LIST_DIRECTORIES false ${globs} ${ROOT}/src/*.all.json)

set(problems)
foreach(file ${found})
  if(NOT file IN_LIST listed)
    file(RELATIVE_PATH name ${ROOT} ${file})
    list(APPEND problems "in no list: ${name}")
  endif()
endforeach()
foreach(file ${listed})
  if(NOT EXISTS ${file})
    file(RELATIVE_PATH name ${ROOT} ${file})
    list(APPEND problems "listed, but not there: ${name}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "source lists (cmake/Sources.cmake, tests/sources.cmake, tools/ and bench/):\n  ${text}")
endif()
