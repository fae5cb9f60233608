/* The engine header as C11: declarations, types and a range table written
   as a static initialiser with the end-row macro. */
#include <stdio.h>

#include "qxivi/engine.h"

/* The rows carry no length, so the end-row macro must come last. The array has three elements, but
   the count checked in main is 2. */
static const IviRangeTableEntry kRows[] = {
    {0.0, 10.0, 10.0, "ten", 1},
    {10.0, 100.0, 100.0, "hundred", 2},
    IVI_RANGE_TABLE_LAST_ENTRY,
};
static IviRangeTable kTable = {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, kRows};

static ViStatus writeCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  (void)vi;
  (void)io;
  (void)channel;
  (void)id;
  (void)value;
  return VI_SUCCESS;
}

int main(void) {
  ViInt32 count = 0;
  ViInt32 command = 0;
  ViSession vi = 0;
  ViReal64 value = 0;
  int failures = 0;
  if (Ivi_GetRangeTableNumEntries(&kTable, &count) != VI_SUCCESS || count != 2) ++failures;
  /* 50.0 lies between 10.0 and 100.0, so the second row answers with command 2. The other outputs
     are not wanted and are passed as null. */
  if (Ivi_GetViReal64EntryFromValue(50.0, &kTable, VI_NULL, VI_NULL, VI_NULL, VI_NULL, VI_NULL, &command) != 0 ||
      command != 2) {
    ++failures;
  }
  if (Ivi_SpecificDriverNew("qxDMM", "Simulate=1", &vi) != VI_SUCCESS) ++failures;
  if (Ivi_AddAttributeViReal64(vi, 1150000, "RANGE", 10.0, 0, VI_NULL, writeCallback, &kTable, 0) != VI_SUCCESS) {
    ++failures;
  }
  /* 42.0 falls in the second row and is coerced to its third field, so the read below must give
     100.0, not 42.0. */
  if (Ivi_SetAttributeViReal64(vi, "", 1150000, 0, 42.0) != VI_SUCCESS) ++failures;
  if (Ivi_GetAttributeViReal64(vi, "", 1150000, 0, &value) != VI_SUCCESS || value != 100.0) ++failures;
  if (Ivi_Dispose(vi) != VI_SUCCESS) ++failures;
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
