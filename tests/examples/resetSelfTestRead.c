/* resetSelfTestRead: a program of one's own that uses what an installed
   prefix carries beside its libraries. It opens a simulated session with a
   reset (which loads the V31x firmware from the data root), runs the
   self-test (its firmware and its message from the driver's catalogue),
   reads a DC voltage, and asks for a function no model measures: the
   engine's code, whose text comes from the general tables of the
   catalogue.

   Usage: resetSelfTestRead <option string>
   Prints one line per step; a failed step prints its status and the
   plug-in's text and ends the program with 1. */
#include <stdio.h>

#include "qxdmmPAL.h"

static int fail(const char* step, ViStatus status, ViSession vi) {
  ViChar text[1024] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, (ViInt32)sizeof text, text);
  printf("%s failed: 0x%08X\n%s\n", step, (unsigned)status, text);
  if (vi != 0) qxdmmPAL_close(vi);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: resetSelfTestRead <option string>\n");
    return 2;
  }
  ViSession vi = 0;
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_TRUE, argv[1], &vi);
  if (status < 0) return fail("qxdmmPAL_InitWithOptions", status, 0);
  printf("Opened with a reset\n");

  ViInt16 result = -1;
  ViChar message[256] = "";
  status = qxdmmPAL_self_test(vi, &result, message);
  if (status < 0) return fail("qxdmmPAL_self_test", status, vi);
  printf("Self-test: %d %s\n", result, message);

  status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  if (status < 0) return fail("qxdmmPAL_ConfigureMeasurement", status, vi);
  ViReal64 reading = 0.0;
  status = qxdmmPAL_Read(vi, QXDMM_VAL_MAX_TIME_AUTO, &reading);
  if (status < 0) return fail("qxdmmPAL_Read", status, vi);
  /* The simulated value varies in its fifth digit. */
  printf("DC volts: %.2f V\n", reading);

  status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_AC_PLUS_DC_VOLTS, 10.0, 5.5);
  /* The engine's code: its text is in the general tables. */
  ViChar text[256] = "";
  ViStatus found = qxdmmPAL_error_message(vi, status, text);
  if (found < 0) return fail("qxdmmPAL_error_message", found, vi);
  printf("AC+DC volts: 0x%08X %s\n", (unsigned)status, text);

  status = qxdmmPAL_close(vi);
  if (status < 0) return fail("qxdmmPAL_close", status, 0);
  return 0;
}
