#pragma once
// External calibration of the V22A: the calibration entry points of the
// driver table (slots 20 to 25, 27 to 32, 40 and 41; C linkage, exported),
// the V22A engineering exports beside the shared ones
// (driverCommon/engineeringExports.h), and the calibration tracker an open
// external calibration may keep in QXDMM_ATTR_DEPENDENCY_TRACKER.
//
// Two EEPROM areas of equal size hold the constants: the active one, which
// measurements use, and the stored one, which keeps the last external
// calibration. An open external calibration (QXDMM_ATTR_EXTCAL_VALID) holds
// the EEPROM reservation and keeps an image of one area
// (QXDMM_ATTR_CHANGED_MAP, gel/tChangedMap.h: `areaSize` bytes in the
// EEPROM's own little-endian order, addressed by the offset from its
// area's base). Nothing in the driver opens one, creates the image or the
// tracker, or attaches the calibration report the adjustment writes to.

#include <cstdint>

#include "driverCommon/engineeringExports.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

#ifndef QXDMM25_ENTRY
#define QXDMM25_ENTRY __attribute__((visibility("default")))
#endif

extern "C" {
// Not supported on the V22A: 0xBFFA0011, nothing changed.
QXDMM25_ENTRY ViStatus qxdmm25_InitExtCal(ViSession vi, ViConstString password, ViSession* calibrationSession);
QXDMM25_ENTRY ViStatus qxdmm25_CloseExtCal(ViSession vi, ViInt32 action);
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustGain(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                             ViReal64 expectedValue);
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustOffset(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance);
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustMisc(ViSession vi, ViInt32 type);
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustACFilter(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                                 ViReal64 expectedValue);
QXDMM25_ENTRY ViStatus qxdmm25_SetCalPassword(ViSession vi, ViConstString oldPassword, ViConstString newPassword);

// Copies the stored area onto the active one, written through to the
// device: 0x3FFA4200. 0xBFFA4204 while an external calibration is open.
QXDMM25_ENTRY ViStatus qxdmm25_RestoreLastExtCalConstants(ViSession vi);
// The record's recommended interval (months) and the longest user text.
QXDMM25_ENTRY ViStatus qxdmm25_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months);
QXDMM25_ENTRY ViStatus qxdmm25_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size);
// Writes the user text, zero-padded to the longest, into both areas; a
// longer text is cut with 0x3FFA4201.
QXDMM25_ENTRY ViStatus qxdmm25_SetCalUserDefinedInfo(ViSession vi, ViConstString info);
// The user text of the active area. With no buffer or a size of 0 the size
// it needs (terminator included); a smaller buffer takes what fits and a
// terminator, and the needed size is returned; else the status.
QXDMM25_ENTRY ViStatus qxdmm25_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar* info);
// Adjusts the linearization: DC volts, range 1.0, input resistance at least
// 1e10 (or NaN), with an open external calibration, its tracker and a
// calibration report. Each call measures one point for the tracker; once it
// holds eleven, their cubic fit becomes the 16 linearization coefficients
// of the image and the device. Then the resistance references, when the
// tracker asks for them.
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range,
                                                      ViReal64 inputResistance, ViReal64 expectedValue);
// Calibration type 1: the text of the linearization and of every calibration
// mode's constants, each line with the status of its checks
// (verifyCalibration.h); the first (bufferSize - 1) characters go into the
// zeroed buffer. Any other type: 0xBFFA4006, the buffer untouched.
QXDMM25_ENTRY ViStatus qxdmm25_VerifyCalibration(ViSession vi, ViInt32 calibrationType, ViChar* text,
                                                 ViInt32 bufferSize);
}

// QX_DMM_ATTR_SELFTEST_VERBOSE := flag; the attribute write's code.
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_SetSelfTestVerbose(ViUInt32 vi, ViUInt16 flag);
// qxDMM_ReadEEPROMF32 and qxDMM_ReadEEPROMU32 (engineeringExports.h) read
// the open external calibration's image: (field, i, j, k) address the field
// in the active area, an address outside both areas gives 0xBFFA4006 and
// reads nothing.

struct qxdmmSublibFuncs;

namespace nQXDMM220 {

class iCalibrationTracker;

// qxdmm25_CalAdjustLinearization on the entry points of `driver` (abort,
// initiate, multi-point fetch, configuration reset), which measure the
// point: the product passes its own table.
ViStatus adjustLinearization(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 inputResistance,
                             ViReal64 expectedValue, const qxdmmSublibFuncs& driver);

// The calibration tracker of an open external calibration. Every operation
// takes a kind and a sub-kind (5, 1: the linearization points of a range and
// input resistance; 6, 0: the resistance references), then the status.
class iCalibrationTracker {
 public:
  virtual void addMeasurement(int32_t kind, int32_t subKind, nQXMDBG100::tStatus2& status, double range,
                              double inputResistance, double measured, double reference) = 0;
  // The points as consecutive (x, y) pairs, owned by the tracker.
  virtual void getPoints(int32_t kind, int32_t subKind, const double** points, nQXMDBG100::tStatus2& status,
                         double range, double inputResistance) = 0;
  virtual int32_t getPointCount(int32_t kind, int32_t subKind, nQXMDBG100::tStatus2& status, double range,
                                double inputResistance) = 0;
  virtual int32_t isAdjustmentNeeded(int32_t kind, int32_t subKind, nQXMDBG100::tStatus2& status, double range,
                                     double inputResistance) = 0;
  virtual int32_t isAdjustmentComplete(int32_t kind, int32_t subKind, nQXMDBG100::tStatus2& status, double range,
                                       double inputResistance) = 0;
  virtual void markAdjustmentComplete(int32_t kind, int32_t subKind, nQXMDBG100::tStatus2& status, double range,
                                      double inputResistance) = 0;

 protected:
  ~iCalibrationTracker() = default;
};

}  // namespace nQXDMM220
