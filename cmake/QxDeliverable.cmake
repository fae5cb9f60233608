# qx_add_deliverable(<target>
#     [COMPONENT <name>]        component the library's runtime names in its statuses (required unless NO_RUNTIME)
#     EXPORT_MAP <file>         version script: the explicit export list, ending in "local: *;"
#     [RUNTIME_PROFILE <name>]  per-library constants of its runtime copy (default "default",
#                               "aux" with AUX_RUNTIME)
#     [NO_ALLOC_OPERATORS]      keep the standard allocation operators
#     [AUX_RUNTIME]             carry the auxiliary library's runtime set instead of the
#                               full one: no platform library, allocation from the
#                               standard operators (which the library keeps)
#     [NO_RUNTIME]              carry no copy of the runtime
#     [SYMBOLIC]                bind the library's references to its own exports
#                               (-Bsymbolic): libraries that export the same names
#                               side by side each keep their own
#     [OUTPUT_NAME <name>] [VERSION <v>] [SOVERSION <v>]
#     [SOURCES <files...>] [LIBRARIES <targets...>])
#
# Builds a shared library with hidden visibility, --no-undefined and the given
# export list. Unless told otherwise it carries its own copy of the runtime,
# compiled once as an object library and bound to this library's component and
# runtime profile by one generated unit, and the library-local allocation
# operators. A ctest entry checks its dynamic symbols against the export list.

set(QX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Runtime profiles: the constants that differ between copies of the runtime
# beyond the component (qxrt/runtimeProfile.h). One line per profile:
#   <name>  <source file of the reader's 88800>  <its line>  <line-break trim>
#           <readWholeFile on an error status>  <stdpath duplicates>  <stdpath relocation>
set(QX_RUNTIME_PROFILE_default "tArrayReader" 0 kAllBreaks kOpenAnyway kAppend kSharedBuffer)
set(QX_RUNTIME_PROFILE_sldu "includes/qxmxsl/tArrayReader" 146 kAllBreaks kOpenAnyway kAppend kSharedBuffer)
set(QX_RUNTIME_PROFILE_aux "tArrayReader" 0 kBreakPairs kNothing kSkip kFixedStatusPerKey)

# qx_runtime_unit(<out file> <component> <profile>): writes the generated unit
# that binds a copy of the runtime to its component and profile.
function(qx_runtime_unit out component profile)
  if(NOT DEFINED QX_RUNTIME_PROFILE_${profile})
    message(FATAL_ERROR "unknown runtime profile '${profile}'")
  endif()
  list(GET QX_RUNTIME_PROFILE_${profile} 0 QX_READ_PAST_END_FILE)
  list(GET QX_RUNTIME_PROFILE_${profile} 1 QX_READ_PAST_END_LINE)
  list(GET QX_RUNTIME_PROFILE_${profile} 2 QX_LINE_BREAK_TRIM)
  list(GET QX_RUNTIME_PROFILE_${profile} 3 QX_READ_ON_ERROR)
  list(GET QX_RUNTIME_PROFILE_${profile} 4 QX_STDPATH_DUPLICATES)
  list(GET QX_RUNTIME_PROFILE_${profile} 5 QX_STDPATH_RELOCATION)
  set(QX_COMPONENT ${component})
  configure_file(${QX_CMAKE_DIR}/component.cpp.in ${out} @ONLY)
endfunction()

function(qx_add_deliverable target)
  cmake_parse_arguments(ARG "NO_ALLOC_OPERATORS;NO_RUNTIME;AUX_RUNTIME;SYMBOLIC"
    "COMPONENT;EXPORT_MAP;OUTPUT_NAME;VERSION;SOVERSION;RUNTIME_PROFILE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_EXPORT_MAP)
    message(FATAL_ERROR "qx_add_deliverable(${target}): EXPORT_MAP is required")
  endif()
  get_filename_component(map ${ARG_EXPORT_MAP} ABSOLUTE)

  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_VERSION)
    set_target_properties(${target} PROPERTIES VERSION ${ARG_VERSION})
  endif()
  if(ARG_SOVERSION)
    set_target_properties(${target} PROPERTIES SOVERSION ${ARG_SOVERSION})
  endif()
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  if(NOT QX_FUZZ)
    # clang does not link the sanitizer runtime into shared objects.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(ARG_SYMBOLIC)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  endif()

  if(NOT ARG_NO_RUNTIME)
    if(NOT ARG_COMPONENT)
      message(FATAL_ERROR "qx_add_deliverable(${target}): COMPONENT is required with the runtime")
    endif()
    if(NOT ARG_RUNTIME_PROFILE)
      if(ARG_AUX_RUNTIME)
        set(ARG_RUNTIME_PROFILE aux)
      else()
        set(ARG_RUNTIME_PROFILE default)
      endif()
    endif()
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_component.cpp)
    qx_runtime_unit(${unit} ${ARG_COMPONENT} ${ARG_RUNTIME_PROFILE})
    target_sources(${target} PRIVATE ${unit})
    if(ARG_AUX_RUNTIME)
      target_link_libraries(${target} PRIVATE qx_runtime_aux_objects)
    else()
      target_link_libraries(${target} PRIVATE qx_runtime_objects)
      if(NOT ARG_NO_ALLOC_OPERATORS)
        target_link_libraries(${target} PRIVATE qx_alloc_operators)
      endif()
    endif()
  endif()
  if(ARG_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  endif()

  if(QX_TESTS)
    add_test(NAME exports.${target}
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DEXPORT_MAP=${map}
              -DNM=${CMAKE_NM} -P ${QX_CMAKE_DIR}/CheckExports.cmake)
  endif()
endfunction()
