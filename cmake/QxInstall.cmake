# The install step (cmake --install <build> --prefix <dir>): what a program
# of one's own needs to call the plug-in, in three folders.
#   include/  the plug-in's header with its attribute ids, named values and
#             status codes, and the engine's headers they include (qxivi/)
#   lib/      the plug-in, the libraries it links and loads (the family
#             drivers, the translator manager, the host driver) and the
#             stand-ins they need, each finding the others beside it
#             ($ORIGIN); the test-only stand-ins and fakes stay out
#   share/    the message catalogue, laid out as the runtime reads it, and
#             the placeholder firmware a simulated V31x session loads on a
#             reset (qx-dmm/sharcFiles/qxV31A/). An installed library finds
#             both in the share/ beside its own folder, wherever the prefix
#             was moved to (installedShareDir of qxrt/stdpath.h).

set(QX_INSTALLED_LIBRARIES
  qxdmmPAL qxdmmPAL_aux qxsldu qxdmm20 qxdmm25
  qxdmm qxxlator ivi qxpalu qxorbu qxmdbgu qxmhwcfu qxcalu qxdclu qxmrlu qxmsai qxmerc qxmsrlu qxmruu qxsysapi)
set_target_properties(${QX_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${QX_INSTALLED_LIBRARIES} LIBRARY DESTINATION lib)

install(FILES
  ${PROJECT_SOURCE_DIR}/qxdmmPAL/include/qxdmmPAL.h
  ${PROJECT_SOURCE_DIR}/qxdmmPAL/include/qxdmmPALAttributes.h
  ${PROJECT_SOURCE_DIR}/qxdmmPAL/include/qxdmmPALCodes.h
  ${PROJECT_SOURCE_DIR}/qxdmmPAL/include/qxdmmPALValues.h
  DESTINATION include)
install(FILES
  ${PROJECT_SOURCE_DIR}/platform/ivi/include/qxivi/attributes.h
  ${PROJECT_SOURCE_DIR}/platform/ivi/include/qxivi/codes.h
  ${PROJECT_SOURCE_DIR}/platform/ivi/include/qxivi/types.h
  DESTINATION include/qxivi)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/ DESTINATION share)

# The placeholders come from the demo's generator, written into the build
# tree (never into a folder named share/ there: a library of the build tree
# would take it for its installation's).
set(QX_PLACEHOLDER_ROOT ${PROJECT_BINARY_DIR}/placeholderFirmware)
set(QX_PLACEHOLDER_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/lib/placeholderFirmware.sh)
add_custom_command(OUTPUT ${QX_PLACEHOLDER_ROOT}/written
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QX_PLACEHOLDER_ROOT}/qx-dmm
  COMMAND bash ${QX_PLACEHOLDER_SCRIPT} ${QX_PLACEHOLDER_ROOT}
  COMMAND ${CMAKE_COMMAND} -E touch ${QX_PLACEHOLDER_ROOT}/written
  DEPENDS ${QX_PLACEHOLDER_SCRIPT}
  COMMENT "Writing the placeholder firmware"
  VERBATIM)
add_custom_target(qx_placeholder_firmware ALL DEPENDS ${QX_PLACEHOLDER_ROOT}/written)
install(DIRECTORY ${QX_PLACEHOLDER_ROOT}/qx-dmm DESTINATION share)
