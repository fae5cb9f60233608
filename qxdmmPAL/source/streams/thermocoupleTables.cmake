# Writes the thermocouple coefficient records of the temperature conversions
# from the NIST ITS-90 data file, each number exactly as the file prints it.
#
#   cmake -DINPUT=<nist-its90-thermocouples.txt> -DOUTPUT=<records.inc> -P thermocoupleTables.cmake
#
# The file's records (fields separated by blanks, '#' starts a comment line):
#   <T> forward <tmin> <tmax> c0 ... cn         degC -> mV
#   <T> exponential <a0> <a1> <a2>              type K above 0 degC
#   <T> inverse <Emin> <Emax> d0 ... dn         mV -> degC
#   <T> inverse-range <Emin> <Emax> <tmin> <tmax> <errmin> <errmax>
# The unit conversion to microvolts is done in C++ (thermocoupleTables.h).

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "thermocoupleTables.cmake needs -DINPUT and -DOUTPUT")
endif()

file(STRINGS ${INPUT} lines)
set(segments "")
set(exponentials "")
set(ranges "")
set(maxCoefficients 0)
set(count 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  list(GET fields 0 type)
  list(GET fields 1 kind)
  if(NOT type MATCHES "^[BEJKNRST]$")
    message(FATAL_ERROR "unknown thermocouple type in: ${line}")
  endif()
  foreach(field IN LISTS fields)
    if(NOT field STREQUAL type AND NOT field STREQUAL kind
       AND NOT field MATCHES "^[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$")
      message(FATAL_ERROR "malformed number '${field}' in: ${line}")
    endif()
  endforeach()
  if(kind STREQUAL "forward" OR kind STREQUAL "inverse")
    math(EXPR coefficientCount "${n} - 4")
    if(coefficientCount LESS 1)
      message(FATAL_ERROR "segment without coefficients: ${line}")
    endif()
    if(coefficientCount GREATER maxCoefficients)
      set(maxCoefficients ${coefficientCount})
    endif()
    list(GET fields 2 low)
    list(GET fields 3 high)
    list(SUBLIST fields 4 -1 coefficients)
    string(REPLACE ";" ", " coefficients "${coefficients}")
    string(APPEND segments
      "    {'${type}', tRawDirection::${kind}, ${low}, ${high}, ${coefficientCount}, {${coefficients}}},\n")
    math(EXPR count "${count} + 1")
  elseif(kind STREQUAL "exponential")
    if(NOT n EQUAL 5)
      message(FATAL_ERROR "exponential record needs three numbers: ${line}")
    endif()
    list(SUBLIST fields 2 3 numbers)
    string(REPLACE ";" ", " numbers "${numbers}")
    string(APPEND exponentials "    {'${type}', ${numbers}},\n")
  elseif(kind STREQUAL "inverse-range")
    if(NOT n EQUAL 8)
      message(FATAL_ERROR "inverse-range record needs six numbers: ${line}")
    endif()
    list(SUBLIST fields 2 6 numbers)
    string(REPLACE ";" ", " numbers "${numbers}")
    string(APPEND ranges "    {'${type}', ${numbers}},\n")
  else()
    message(FATAL_ERROR "unknown record kind '${kind}' in: ${line}")
  endif()
endforeach()

set(text "// Generated from nist-its90-thermocouples.txt by thermocoupleTables.cmake; do not edit.\n")
string(APPEND text "inline constexpr uint32_t kRawMaxCoefficients = ${maxCoefficients};\n")
string(APPEND text "inline constexpr tRawSegment kRawSegments[] = {\n${segments}};\n")
string(APPEND text "inline constexpr tRawExponential kRawExponentials[] = {\n${exponentials}};\n")
string(APPEND text "inline constexpr tRawInverseRange kRawInverseRanges[] = {\n${ranges}};\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
