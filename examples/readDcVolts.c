/* readDcVolts: a program of one's own calling the plug-in. It opens a
   simulated session, configures a DC voltage measurement on the 10 V range
   with 5.5 digits, reads one value, prints it with the range the session
   holds and closes the session.

   Usage: readDcVolts [option string]
   (default "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI").
   Exit status: 0 when every step succeeded, 1 after a failure, printed with
   the plug-in's description of the error. */
#include <stdio.h>

#include "qxdmmPAL.h"

static const char kDefaultOptions[] = "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI";

/* Prints a failed step with the session's (vi 0: the thread's) error. */
static void printError(const char* step, ViStatus status, ViSession vi) {
  ViChar text[1024] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, (ViInt32)sizeof text, text);
  fprintf(stderr, "readDcVolts: %s failed: 0x%08X\n%s\n", step, (unsigned)status, text);
}

int main(int argc, char** argv) {
  const char* options = argc > 1 ? argv[1] : kDefaultOptions;
  ViSession vi = 0;
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &vi);
  if (status < 0) {
    printError("qxdmmPAL_InitWithOptions", status, 0);
    return 1;
  }

  const char* step = "qxdmmPAL_ConfigureMeasurement";
  status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  ViReal64 reading = 0.0;
  if (status >= 0) {
    step = "qxdmmPAL_Read";
    status = qxdmmPAL_Read(vi, QXDMM_VAL_MAX_TIME_AUTO, &reading);
  }
  ViReal64 range = 0.0;
  if (status >= 0) {
    step = "qxdmmPAL_GetAttributeViReal64 (range)";
    status = qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, &range);
  }
  if (status >= 0) {
    printf("DC volts: %.3f V (range %g V)\n", reading, range);
  } else {
    printError(step, status, vi);
  }

  int exitCode = status < 0 ? 1 : 0;
  ViStatus closed = qxdmmPAL_close(vi);
  if (closed < 0) {
    printError("qxdmmPAL_close", closed, 0);
    exitCode = 1;
  }
  return exitCode;
}
