# cmake -DCTEST=<ctest> -DTREE=<build tree> -P CheckWholePrograms.cmake
#
# Every GoogleTest program whose tests were discovered (each an entry of its
# own, "--gtest_filter=<test>" "--gtest_also_run_disabled_tests") also runs
# whole, "whole.<program>", with its tests in a shuffled order: the entries
# as ctest itself lists them. The hand-made scenario entries of a program
# (a filter each, with an environment of its own) are not discovered ones.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CTEST} --test-dir ${TREE} -N -V
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N gave ${result}: ${errors}")
endif()

# "<n>: Test command: <program> <quoted arguments>" comes before
# "  Test #<n>: <name>".
string(REGEX MATCHALL "[0-9]+: Test command: [^\n]*" commands "${listing}")
foreach(line IN LISTS commands)
  string(REGEX MATCH "^([0-9]+): Test command: ([^ ]+)(.*)$" ignored "${line}")
  set(program_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  set(arguments_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
endforeach()

set(singles "")
set(wholes "")
set(faults "")
string(REGEX MATCHALL "Test #[0-9]+: [^\n]*" names "${listing}")
foreach(line IN LISTS names)
  string(REGEX MATCH "^Test #([0-9]+): (.*)$" ignored "${line}")
  set(number ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  set(program "${program_${number}}")
  set(arguments "${arguments_${number}}")
  if(arguments MATCHES "\"--gtest_filter=[^\"]*\" \"--gtest_also_run_disabled_tests\"")
    list(APPEND singles "${program}")
  elseif(name MATCHES "^whole\\.(.+)$")
    get_filename_component(file "${program}" NAME)
    if(NOT file STREQUAL CMAKE_MATCH_1)
      string(APPEND faults "\n  ${name} runs ${program}")
    elseif(NOT arguments MATCHES "\"--gtest_shuffle\"")
      string(APPEND faults "\n  ${name} runs its tests in their order:${arguments}")
    else()
      list(APPEND wholes "${program}")
    endif()
  endif()
endforeach()

list(REMOVE_DUPLICATES singles)
if(singles STREQUAL "")
  message(FATAL_ERROR "no GoogleTest program's tests are registered:\n${listing}")
endif()
foreach(program IN LISTS singles)
  if(NOT program IN_LIST wholes)
    string(APPEND faults "\n  ${program} has its tests discovered but no whole entry")
  endif()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "whole programs:${faults}")
endif()
list(LENGTH singles count)
message(STATUS "${count} programs, each also whole and shuffled")
