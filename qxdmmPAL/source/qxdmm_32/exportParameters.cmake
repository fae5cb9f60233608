# Writes the parameters of every export the public header declares, in the
# header's order, one line an export:
#
#   QX_EXPORT_PARAMETERS(qxdmmPAL_Read, "vi", "maximumTime", "reading")
#
# so that the refusals name a parameter by the position and the name the
# header gives it.
#
#   cmake -DHEADER=<qxdmmPAL.h> -DOUTPUT=<exportParameters.inc> -P exportParameters.cmake

file(READ "${HEADER}" content)
# A semicolon would split the list of declarations; none is inside one.
string(REPLACE ";" " " content "${content}")
string(REGEX MATCHALL "QXDMMPAL_EXPORT[ \t\r\n]+ViStatus[ \t\r\n]+[A-Za-z_][A-Za-z_0-9]*[ \t\r\n]*\\([^)]*\\)"
       declarations "${content}")
set(text "// Generated from qxdmmPAL/include/qxdmmPAL.h by qxdmm_32/exportParameters.cmake; do not edit.\n")
set(count 0)
foreach(declaration IN LISTS declarations)
  if(NOT declaration MATCHES "ViStatus[ \t\r\n]+([A-Za-z_][A-Za-z_0-9]*)[ \t\r\n]*\\(([^)]*)\\)$")
    message(FATAL_ERROR "unexpected declaration in ${HEADER}: ${declaration}")
  endif()
  set(line "QX_EXPORT_PARAMETERS(${CMAKE_MATCH_1}")
  string(REPLACE "," ";" parameters "${CMAKE_MATCH_2}")
  foreach(parameter IN LISTS parameters)
    # The name is the last word; an array's brackets follow it.
    string(REGEX REPLACE "\\[[^]]*\\]" "" parameter "${parameter}")
    if(NOT parameter MATCHES "([A-Za-z_][A-Za-z_0-9]*)[ \t\r\n]*$")
      message(FATAL_ERROR "a parameter without a name in ${HEADER}: ${declaration}")
    endif()
    string(APPEND line ", \"${CMAKE_MATCH_1}\"")
  endforeach()
  string(APPEND text "${line})\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no export declared in ${HEADER}")
endif()
# Rewritten only when it changes, so that an edit of a comment rebuilds nothing.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
