# cmake -DCOMPILER=<compiler> -DLANGUAGE=<c|c++> -DLEVEL=<c99|c++11|...>
#       -DPAL_HEADERS=<files> -DIVI_HEADERS=<files> -DWORK=<dir> -P checkHeaderLevel.cmake
#
# Lays the headers out as the install step does (PAL_HEADERS in include/,
# IVI_HEADERS in include/qxivi/), so that one including a header left out of
# the layout fails, and compiles each on its own, included twice, at LEVEL
# with -pedantic -Wall -Wextra -Werror. Fails with the compiler's messages.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/include/qxivi ${WORK}/units)
file(COPY ${PAL_HEADERS} DESTINATION ${WORK}/include)
file(COPY ${IVI_HEADERS} DESTINATION ${WORK}/include/qxivi)

set(names)
foreach(header IN LISTS PAL_HEADERS)
  get_filename_component(name ${header} NAME)
  list(APPEND names ${name})
endforeach()
foreach(header IN LISTS IVI_HEADERS)
  get_filename_component(name ${header} NAME)
  list(APPEND names qxivi/${name})
endforeach()

set(failures 0)
foreach(name IN LISTS names)
  string(MAKE_C_IDENTIFIER ${name} unit)
  # A declaration of its own: a header of macros alone would leave the unit
  # empty, which ISO C refuses.
  file(WRITE ${WORK}/units/${unit}.src "#include \"${name}\"\n#include \"${name}\"\ntypedef int tHeaderLevelCheck;\n")
  execute_process(
    COMMAND ${COMPILER} -x ${LANGUAGE} -std=${LEVEL} -pedantic -Wall -Wextra -Werror -fsyntax-only
            -I ${WORK}/include ${WORK}/units/${unit}.src
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${name} at ${LEVEL}:\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
list(LENGTH names count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${count} headers do not compile at ${LEVEL}")
endif()
message(STATUS "${count} headers compile at ${LEVEL}")
