#pragma once
// The two diagnostics of self-calibration, exported with plain names: each
// runs its computation and, given a non-empty directory, writes its inputs
// and results there as log files. A null or empty directory writes nothing.
// Both return the status code: 0, -50204 when a log file cannot be written,
// -50352 when a path or log text cannot grow, the computation's code,
// 0xBFFA000F for a null pointer the call reads or writes, 0xBFFA0010 for a
// negative sample count.

#include <cstdint>

#include "qxdmm20/exports.h"
#include "qxdmm20/selfCalV31xDataStructures.h"

extern "C" {

// "/logMagicNumberArray.txt" (every sample as a line), then the magic
// number of the samples into `magic`, which keeps its value when the log or
// the computation fails.
QXDMM20_EXPORT int32_t analyzeMagicNumber(int32_t count, const int32_t* samples, uint32_t* magic,
                                          const char* directory);

// The new constant set from the measurements, the references and the
// current set (whose AC voltage, AC voltage DC-coupled and DC current slopes
// come back scaled). After a successful computation the logs
// "/logCalConstants.xml", "/logCalCoeffs.xml" (the current set as the
// computation left it), "/logMeasArray.xml" and "/logCalResults.xml" (the
// new set), in this order. `unused` is passed through and never read.
QXDMM20_EXPORT int32_t selfProcessCalibrationData(int32_t magic, nQXDMM220::tSelfCalConstantSet* current,
                                                  nQXDMM220::tSelfCalMeasurementArray* measurements,
                                                  nQXDMM220::tSelfCalConstantSet* unused,
                                                  nQXDMM220::tSelfCalConstantSet* result, const char* directory,
                                                  double rRef100uA, double vRef, double rRef10uA);

}  // extern "C"
