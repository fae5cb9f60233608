# cmake -DNM=<nm> -DLIBRARIES=<lib;lib> -P noCapsSymbols.cmake
# Fails when a library defines a dynamic symbol of the capability records.
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -DC --defined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  if(symbols MATCHES "nQXDMMCAPS000")
    message(FATAL_ERROR "${library} exports capability-record symbols:\n${symbols}")
  endif()
endforeach()
