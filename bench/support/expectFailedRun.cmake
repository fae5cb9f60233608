# A benchmark program's run that measures nothing must fail: runs PROGRAM
# with ARGS (a ;-separated list) and passes when it ends with exit code 1
# (not with a crash) and its output holds OUTPUT. With WORK, the platform
# library LOADER is copied into that fresh directory, which goes in front of
# LD_LIBRARY_PATH: an installed loader searches only its own directory, so
# no family driver library can be loaded.
if(WORK)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  file(COPY ${LOADER} DESTINATION ${WORK})
  set(ENV{LD_LIBRARY_PATH} "${WORK}:$ENV{LD_LIBRARY_PATH}")
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(WORK)
  file(REMOVE_RECURSE ${WORK})
endif()
if(NOT result STREQUAL "1")
  message(FATAL_ERROR "the run that measured nothing ended with ${result}, not 1:\n${out}\n${err}")
endif()
string(FIND "${out}${err}" "${OUTPUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the output does not say \"${OUTPUT}\":\n${out}\n${err}")
endif()
