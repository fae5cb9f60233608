# Writes the English descriptions of the status codes from the message
# catalogues of the share tree, as rows {code, "text"} in the order the
# translator looks (the driver's catalogue, then the general ones), so that
# the first row of a code is the text the translator would give.
#
#   cmake -DCATALOGUES=<file;file;...> -DOUTPUT=<rows.inc> -P fallbackDescriptions.cmake

set(text "// Generated from the English message catalogues by qxsidl/fallbackDescriptions.cmake; do not edit.\n")
set(rows 0)
foreach(catalogue IN LISTS CATALOGUES)
  if(NOT EXISTS "${catalogue}")
    message(FATAL_ERROR "message catalogue not found: '${catalogue}'")
  endif()
  file(READ "${catalogue}" content)
  # A semicolon would split the list of entries; it comes back in the text.
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REGEX MATCHALL "<qxerror code=\"[^\"]+\">[^<]*</qxerror>" entries "${content}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^<qxerror code=\"([^\"]+)\">\n?([^<]*)</qxerror>$")
      message(FATAL_ERROR "unexpected entry in ${catalogue}: ${entry}")
    endif()
    set(code "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" description)
    string(REPLACE "@semicolon@" ";" description "${description}")
    if(code MATCHES "^0x[0-9A-Fa-f]+$")
      set(code "static_cast<int32_t>(${code}u)")
    elseif(NOT code MATCHES "^-?[0-9]+$")
      message(FATAL_ERROR "unexpected code in ${catalogue}: ${code}")
    endif()
    if(description STREQUAL "" OR description MATCHES "\n")
      message(FATAL_ERROR "the text of ${code} in ${catalogue} is not one line")
    endif()
    string(REPLACE "\\" "\\\\" description "${description}")
    string(REPLACE "\"" "\\\"" description "${description}")
    string(APPEND text "{${code}, \"${description}\"},\n")
    math(EXPR rows "${rows} + 1")
  endforeach()
endforeach()
if(rows EQUAL 0)
  message(FATAL_ERROR "no descriptions in ${CATALOGUES}")
endif()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
