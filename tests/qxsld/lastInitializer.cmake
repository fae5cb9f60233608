# cmake -DLIBRARY=<lib> -DREADELF=<readelf> -DNM=<nm> -DSYMBOL=<function> -P lastInitializer.cmake
#
# Fails unless <function> is the last entry of the library's .init_array, the
# one the dynamic loader runs after every other initializer of the library.
# The entries of a shared object are relative relocations whose addends are
# the functions' addresses.

execute_process(COMMAND ${READELF} -SW ${LIBRARY} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -S failed on ${LIBRARY}")
endif()
if(NOT sections MATCHES "\\.init_array[ \t]+INIT_ARRAY[ \t]+([0-9a-fA-F]+)[ \t]+[0-9a-fA-F]+[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "${LIBRARY} has no .init_array")
endif()
math(EXPR first "0x${CMAKE_MATCH_1}")
math(EXPR size "0x${CMAKE_MATCH_2}")
math(EXPR end "${first} + ${size}")

execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols)
if(NOT symbols MATCHES "([0-9a-fA-F]+) [tT] ${SYMBOL}\n")
  message(FATAL_ERROR "${LIBRARY} defines no ${SYMBOL}")
endif()
math(EXPR hook "0x${CMAKE_MATCH_1}")

execute_process(COMMAND ${READELF} -rW ${LIBRARY} OUTPUT_VARIABLE relocations)
string(REPLACE "\n" ";" lines "${relocations}")
set(last_offset -1)
set(last_target -1)
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9a-fA-F]+)[ \t]+[0-9a-fA-F]+[ \t]+R_X86_64_RELATIVE[ \t]+([0-9a-fA-F]+)")
    math(EXPR offset "0x${CMAKE_MATCH_1}")
    math(EXPR target "0x${CMAKE_MATCH_2}")
    if(offset GREATER_EQUAL first AND offset LESS end AND offset GREATER last_offset)
      set(last_offset ${offset})
      set(last_target ${target})
    endif()
  endif()
endforeach()
if(NOT last_target EQUAL hook)
  math(EXPR last_hex "${last_target}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR hook_hex "${hook}" OUTPUT_FORMAT HEXADECIMAL)
  message(FATAL_ERROR "the last initializer of ${LIBRARY} is ${last_hex}, not ${SYMBOL} at ${hook_hex}")
endif()
message(STATUS "${SYMBOL} is the last initializer of ${LIBRARY}")
