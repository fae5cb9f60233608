# cmake -DLIBRARY=<lib> -DREQUIRED=<soname> -DALLOWED=<regex> -P checkNeeded.cmake
#
# Fails unless the library's NEEDED entries include REQUIRED and every one of
# them matches ALLOWED.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${entry}")
  list(APPEND needed ${name})
endforeach()
set(refused)
foreach(name IN LISTS needed)
  if(NOT name MATCHES "${ALLOWED}")
    list(APPEND refused ${name})
  endif()
endforeach()
if(NOT REQUIRED IN_LIST needed)
  message(FATAL_ERROR "${LIBRARY} does not need ${REQUIRED}: ${needed}")
endif()
if(refused)
  message(FATAL_ERROR "${LIBRARY} needs libraries beyond its list: ${refused}")
endif()
message(STATUS "${LIBRARY} needs ${needed}")
