# Runs the leftover fixture's two tests in one process: the run fails, and
# each test fails for what it left, named, and not for what the other left.
# cmake -DFIXTURE=<fixture program> -P runFixture.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${FIXTURE} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the fixture passed:\n${output}")
endif()

# test, what its failure names, what it must not name
set(rows
  "LeavesTheLocale|the test left the locale changed\n  before: C library: C, |the environment"
  "LeavesAVariable|the test left the environment changed:\n  + QX_LEFTOVER_FIXTURE=left|the locale")
set(faults "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 test)
  list(GET fields 1 named)
  list(GET fields 2 other)
  string(FIND "${output}" "[ RUN      ] LeftoverFixture.${test}\n" start)
  string(FIND "${output}" "[  FAILED  ] LeftoverFixture.${test} (" end)
  if(start EQUAL -1 OR end LESS start)
    string(APPEND faults "\n  ${test} did not fail")
    continue()
  endif()
  math(EXPR length "${end} - ${start}")
  string(SUBSTRING "${output}" ${start} ${length} report)
  string(FIND "${report}" "${named}" found)
  if(found EQUAL -1)
    string(APPEND faults "\n  ${test}'s failure does not name what it left")
  endif()
  string(FIND "${report}" "the test left ${other}" found)
  if(NOT found EQUAL -1)
    string(APPEND faults "\n  ${test}'s failure names what the other test left")
  endif()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "the leftover check:${faults}\n\n${output}")
endif()
