// Measures the test cables of a capacitance or inductance measurement: the
// session is set up for single LC readings, up to three compensation
// functions are tried until one gives finite values, and the user's
// configuration comes back on every exit.
#include <cstddef>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/attributeSet.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/codes.h"
#include "qxivi/engine.h"
#include "streams/compensationFilters.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr size_t kFunctionListSize = 3;

// The configuration the measurement changes, saved first and restored last.
constexpr ViAttr kSavedInt32s[] = {
    QXDMM_ATTR_LC_CALCULATION_MODEL, QXDMM_ATTR_TRIGGER_COUNT,     QXDMM_ATTR_SAMPLE_COUNT,
    QXDMM_ATTR_CABLE_COMP_TYPE,      QXDMM_ATTR_FUNCTION,          QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE,
    QXDMM_ATTR_TRIGGER_SOURCE,       QXDMM_ATTR_SAMPLE_TRIGGER,
};
constexpr ViAttr kSavedReal64s[] = {QXDMM_ATTR_RANGE, QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_SETTLE_TIME};
// The write-back of the user's L/C function turns the waveform over-range
// check off; it comes back after the function.
constexpr ViAttr kSavedBooleans[] = {QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK};

struct tSavedConfiguration {
  ViInt32 int32s[std::size(kSavedInt32s)] = {};
  ViReal64 real64s[std::size(kSavedReal64s)] = {};
  ViBoolean booleans[std::size(kSavedBooleans)] = {};
  bool saved = false;
};

// Reports a configuration step's failure on the session.
ViStatus fail(ViSession vi, ViStatus code) noexcept {
  Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, nullptr);
  return code;
}

ViStatus save(ViSession vi, tSavedConfiguration& c) noexcept {
  for (size_t i = 0; i < std::size(kSavedInt32s); ++i) {
    const ViStatus read = Ivi_GetAttributeViInt32(vi, "", kSavedInt32s[i], 0, &c.int32s[i]);
    if (read < 0) return read;
  }
  for (size_t i = 0; i < std::size(kSavedReal64s); ++i) {
    const ViStatus read = Ivi_GetAttributeViReal64(vi, "", kSavedReal64s[i], 0, &c.real64s[i]);
    if (read < 0) return read;
  }
  for (size_t i = 0; i < std::size(kSavedBooleans); ++i) {
    const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", kSavedBooleans[i], 0, &c.booleans[i]);
    if (read < 0) return read;
  }
  c.saved = true;
  return 0;
}

void restore(ViSession vi, const tSavedConfiguration& c) noexcept {
  if (!c.saved) return;
  for (size_t i = 0; i < std::size(kSavedInt32s); ++i) Ivi_SetAttributeViInt32(vi, "", kSavedInt32s[i], 0, c.int32s[i]);
  for (size_t i = 0; i < std::size(kSavedReal64s); ++i) {
    Ivi_SetAttributeViReal64(vi, "", kSavedReal64s[i], 0, c.real64s[i]);
  }
  // Not marked as the user's: the user may never have set it.
  for (size_t i = 0; i < std::size(kSavedBooleans); ++i) {
    Ivi_SetAttributeViBoolean(vi, "", kSavedBooleans[i], kOptionDontMarkAsSetByUser, c.booleans[i]);
  }
}

// Restores the configuration whenever the measurement ends.
class tRestoreOnExit {
 public:
  tRestoreOnExit(ViSession vi, const tSavedConfiguration& saved) noexcept : _vi(vi), _saved(saved) {}
  ~tRestoreOnExit() { restore(_vi, _saved); }
  tRestoreOnExit(const tRestoreOnExit&) = delete;
  tRestoreOnExit& operator=(const tRestoreOnExit&) = delete;

 private:
  ViSession _vi;
  const tSavedConfiguration& _saved;
};

// One reading; a range warning of it (open or shorted cables give them)
// does not end the measurement, the finiteness of the values decides.
ViStatus measureOnce(ViSession vi) noexcept {
  const ViStatus initiated = qxdmm20_Initiate(vi);
  if (initiated != 0 && initiated != kOverRangeWarning && initiated != kUnderRangeWarning) return initiated;
  ViReal64 reading = 0.0;
  ViInt32 points = 0;
  const ViStatus fetched = qxdmm20_FetchMultiPoint(vi, -1, 1, &reading, &points);
  if (fetched != 0 && fetched != kOverRangeWarning && fetched != kUnderRangeWarning) return fetched;
  return 0;
}

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

extern "C" ViStatus qxdmm20_DoCompMeasurement(ViSession vi, const ViInt32* functions, ViInt32 calculationModel,
                                              ViReal64* first, ViReal64* second) {
  if (functions == nullptr || first == nullptr || second == nullptr) return kNullPointer;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  if (caps->deviceInfo->familyCode != kFamilyV31C) return fail(vi, kFunctionNotSupported);
  ViInt32 function = 0;
  ViStatus r = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function);
  if (r < 0) return fail(vi, r);
  if (function != kFunctionCapacitance && function != kFunctionInductance) return fail(vi, kNotAnLCFunction);

  tSavedConfiguration saved;
  if ((r = save(vi, saved)) < 0) return fail(vi, r);
  const tRestoreOnExit restoreOnExit(vi, saved);

  // The compensation position and factor of the configuration; failures of
  // these lookups are not reported.
  nQXMDBG100::tStatus2 lookups;
  ViInt32 mode = 0;
  ViInt32 rangeCode = 0;
  ViInt32 biasCode = 0;
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &mode, nullptr, lookups);
  getViReal64AttrCmdValue(vi, "", QXDMM_ATTR_RANGE, &rangeCode, nullptr, lookups);
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_DC_BIAS, &biasCode, nullptr, lookups);
  const auto m = static_cast<uint32_t>(mode);
  const auto rc = static_cast<uint32_t>(rangeCode);
  const auto bc = static_cast<uint32_t>(biasCode);
  int32_t start = caps->getRowWordE(m, rc, bc);
  // A configuration the record does not know starts with the first function.
  if (start < 0 || start >= static_cast<int32_t>(kFunctionListSize)) start = 0;
  const double referenceFactor = caps->getRowValueC(m, rc, bc);
  double factor = referenceFactor;
  bool retried = false;

  // The trigger types come back through the trigger source and the sample
  // trigger, which write them without the user's mark; they are set
  // without it too.
  const struct {
    ViAttr id;
    bool real;
    ViReal64 value;
    ViInt32 flags;
  } setup[] = {
      {QXDMM_ATTR_LC_CALCULATION_MODEL, false, static_cast<ViReal64>(calculationModel), kOptionNone},
      {QXDMM_ATTR_TRIGGER_COUNT, false, 1, kOptionNone},
      {QXDMM_ATTR_SAMPLE_COUNT, false, 1, kOptionNone},
      {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, false, kTriggerTypeImmediate, kOptionDontMarkAsSetByUser},
      {QXDMM_ATTR_TRIGGER_TYPE, false, kTriggerTypeImmediate, kOptionDontMarkAsSetByUser},
      // No compensation while the cables themselves are measured.
      {QXDMM_ATTR_CABLE_COMP_TYPE, false, 0, kOptionNone},
      {QXDMM_ATTR_SETTLE_TIME, true, 1.0, kOptionNone},
      {QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, false, 1, kOptionNone},
  };
  for (const auto& s : setup) {
    r = s.real ? Ivi_SetAttributeViReal64(vi, "", s.id, s.flags, s.value)
               : Ivi_SetAttributeViInt32(vi, "", s.id, s.flags, static_cast<ViInt32>(s.value));
    if (r < 0) return fail(vi, r);
  }

  ViStatus result = 0;
  auto i = static_cast<size_t>(start);
  for (;;) {
    if ((r = Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, functions[i])) < 0) return fail(vi, r);
    // A settling reading, then the measurement averaged over 20 readings.
    if ((r = measureOnce(vi)) != 0) return r;
    if ((r = Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, 0, 0.0)) < 0) return fail(vi, r);
    if ((r = Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, 20)) < 0) return fail(vi, r);
    if ((r = measureOnce(vi)) != 0) return r;
    if ((r = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_LC_RESISTANCE, 0, first)) < 0) return fail(vi, r);
    if ((r = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_LC_X_OR_B, 0, second)) < 0) return fail(vi, r);
    if (isFiniteReading(*first) && isFiniteReading(*second)) break;
    const size_t next = (i + 1) % kFunctionListSize;
    factor = caps->getRowValueC(static_cast<uint32_t>(functions[next]), 0, 0);
    retried = true;
    i = next;
    if (i == static_cast<size_t>(start)) {
      result = kNoFiniteCompensation;
      break;
    }
  }
  if (retried && result == 0) {
    *second = referenceFactor / factor * *second;
    result = kCompensatedWithLaterFunction;
  }
  return result;
}
