/* The plug-in's header as C11: the close-function type and its export,
   called through the shipped library. */
#include <stdio.h>

#include "qxdmmPAL.h"

static long closeSession(unsigned long session) { return (long)session; }

int main(void) {
  CloseFunctionPtr closeFunction = closeSession;
  int failures = 0;
  if (qxdmmPAL_SetCloseFunctionPointer(closeFunction) != VI_SUCCESS) ++failures;
  if (qxdmmPAL_SetCloseFunctionPointer(NULL) != VI_SUCCESS) ++failures;
  if (closeFunction(7) != 7) ++failures;
  if (failures != 0) printf("%d failures\n", failures);
  return failures;
}
