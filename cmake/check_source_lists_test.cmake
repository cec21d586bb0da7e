# check_source_lists.cmake on a small tree of its own: it passes when every
# file is listed, and names the source and the catalog in no list and the
# listed file that is not there, and no other file.
#
#   cmake -DCHECK=<check_source_lists.cmake> -DWORK=<scratch folder> -P check_source_lists_test.cmake
cmake_minimum_required(VERSION 3.25)
set(root ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
foreach(file src/a.cpp src/sub/b.cpp tests/c.cpp tools/d.cc bench/e.cpp src/notes.txt src/i18n/en.all.json)
  file(WRITE ${root}/${file} "")
endforeach()

function(run_check listed out_rc out_text)
  file(WRITE ${WORK}/listed.txt "")
  foreach(file ${listed})
    file(APPEND ${WORK}/listed.txt "${root}/${file}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLISTED=${WORK}/listed.txt -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check("src/a.cpp;src/sub/b.cpp;tests/c.cpp;tools/d.cc;bench/e.cpp;src/i18n/en.all.json" rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "every file listed, yet the check failed (${rc}):\n${text}")
endif()

run_check("src/a.cpp;tests/c.cpp;tools/d.cc;bench/e.cpp;src/gone.cpp" rc text)
if(rc EQUAL 0)
  message(FATAL_ERROR "src/sub/b.cpp and a catalog in no list, src/gone.cpp missing, yet the check passed:\n${text}")
endif()
foreach(expected "in no list: src/sub/b.cpp" "in no list: src/i18n/en.all.json" "listed, but not there: src/gone.cpp")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check's report lacks \"${expected}\":\n${text}")
  endif()
endforeach()
foreach(unexpected "src/a.cpp" "notes.txt")
  string(FIND "${text}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check's report names \"${unexpected}\":\n${text}")
  endif()
endforeach()
