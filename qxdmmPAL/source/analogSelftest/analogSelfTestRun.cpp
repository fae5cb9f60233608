#include "analogSelftest/analogSelfTestRun.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/v31xUtility.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxpalu/timer.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

// Where a run records, in the file of the routine it runs for.
constexpr int32_t kLineInitiate = 120;
constexpr int32_t kLineFetch = 125;
constexpr int32_t kLineTrigger = 130;
constexpr int32_t kLineLimits = 150;
constexpr int32_t kLinePair = 190;
constexpr int32_t kLineMessage = 240;
constexpr int32_t kLineSetup = 260;

// The ratio of a pair's readings must lie in this band.
constexpr double kRatioLow = 95.0;
constexpr double kRatioHigh = 105.0;

// What a pair records by its mask of passed tests (bit 0: p within its
// limits, bit 1: q within its limits, bit 2: the ratio within its band);
// 0: the pair passes.
struct tPairCode {
  uint8_t mask;
  ViInt16 paths9And10;
  ViInt16 paths11And12;
};
// clang-format off
constexpr tPairCode kPairCodes[] = {
    {7, 0, 0},        // all pass
    {6, 1009, 1011},  // only p fails
    {5, 1008, 1010},  // only q fails
    {3, 0, 0},        // only the ratio fails
    {2, 1009, 1011},  // p and the ratio fail
    {1, 1008, 1010},  // q and the ratio fail
    {4, 1108, 1110},  // p and q fail, the ratio passes
    {0, 1109, 1111},  // all fail
};
// clang-format on
constexpr uint8_t kPassedP = 1;
constexpr uint8_t kPassedQ = 2;
constexpr uint8_t kPassedRatio = 4;

ViInt16 pairCode(uint8_t mask, tPathPair pair) noexcept {
  for (const tPairCode& row : kPairCodes) {
    if (row.mask == mask) return pair == tPathPair::paths9And10 ? row.paths9And10 : row.paths11And12;
  }
  return 0;
}

// Comparisons that a value which is not a number fails, so a NaN reading,
// difference, ratio or decay value fails its test instead of passing it.
bool withinLimits(const tAnalogSelfTestPath& path, double value) noexcept {
  return value >= path.lower && value <= path.upper;
}

bool ratioWithinBand(double ratio) noexcept { return ratio >= kRatioLow && ratio <= kRatioHigh; }

// A reading of 0 or below gives no logarithm: NaN or an infinite one, which
// fails the limits either way.
double decayRatio(double r0, double r1, double scale) noexcept { return scale / (std::log(r0) - std::log(r1)); }

constexpr size_t kTextLimit = tAnalogSelfTestRun::kTextSize - 1;
// The path number of a measurement without a check of its own.
constexpr int32_t kPathWithoutCheck = -1;

}  // namespace

tAnalogSelfTestRun::tAnalogSelfTestRun(ViSession vi, ViInt16& result, nQXMDBG100::tStatus2& status,
                                       const qxrt::tUnitStatus& unit) noexcept
    : _vi(vi), _result(result), _status(status), _unit(unit) {}

bool tAnalogSelfTestRun::readVerbose() noexcept {
  ViBoolean verbose = VI_FALSE;
  takeSetup(Ivi_GetAttributeViBoolean(_vi, "", QX_DMM_ATTR_SELFTEST_VERBOSE, 0, &verbose));
  return _setupResult == 0 && verbose != VI_FALSE;
}

void tAnalogSelfTestRun::configure() noexcept {
  if (_setupResult != 0) return;
  takeSetup(Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_APERTURE_TIME_UNITS, 0, kAperturePowerLineCycles));
  setAperture(1.0);
  if (_setupResult == 0) takeSetup(Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 1));
}

void tAnalogSelfTestRun::setAperture(ViReal64 cycles) noexcept {
  if (_setupResult == 0) takeSetup(Ivi_SetAttributeViReal64(_vi, "", QXDMM_ATTR_APERTURE_TIME, 0, cycles));
}

double tAnalogSelfTestRun::measure(const tAnalogSelfTestPath& path) noexcept {
  if (_status.isFatal()) return 0.0;
  setPath(path);
  if (_status.isFatal()) return 0.0;
  take(qxdmm20_Initiate(_vi), kLineInitiate);
  if (_status.isFatal()) return 0.0;
  ViReal64 reading = 0.0;
  ViInt32 points = 0;
  take(qxdmm20_FetchMultiPoint(_vi, kMaximumTimeAutomatic, 1, &reading, &points), kLineFetch);
  return _status.isFatal() ? 0.0 : reading;
}

void tAnalogSelfTestRun::check(const tAnalogSelfTestPath& path, double value) noexcept {
  if (_status.isFatal() || withinLimits(path, value)) return;
  appendPathLine(path, value);
  fail(path.failureCode, kLineLimits);
}

void tAnalogSelfTestRun::note(const tAnalogSelfTestPath& path, double value) noexcept {
  if (_status.isFatal() || withinLimits(path, value)) return;
  appendPathLine(path, value);
}

double tAnalogSelfTestRun::run(const tAnalogSelfTestPath& path) noexcept {
  const double reading = measure(path);
  check(path, reading);
  return reading;
}

void tAnalogSelfTestRun::runAgainst(const tAnalogSelfTestPath& path, double base) noexcept {
  const double reading = measure(path);
  check(path, reading - base);
}

void tAnalogSelfTestRun::runPair(const tAnalogSelfTestPath& p, const tAnalogSelfTestPath& q, tPathPair pair) noexcept {
  const double b = measure(p);
  const double c = measure(q);
  if (_status.isFatal()) return;
  uint8_t mask = kPassedP | kPassedQ | kPassedRatio;
  if (!withinLimits(p, b)) {
    mask &= static_cast<uint8_t>(~kPassedP);
    appendPathLine(p, b);
  }
  if (!withinLimits(q, c)) {
    mask &= static_cast<uint8_t>(~kPassedQ);
    appendPathLine(q, c);
  }
  const double ratio = b / c;
  if (!ratioWithinBand(ratio)) {
    mask &= static_cast<uint8_t>(~kPassedRatio);
    appendRatioLine(ratio);
  }
  const ViInt16 code = pairCode(mask, pair);
  if (code != 0) fail(code, kLinePair);
}

void tAnalogSelfTestRun::runDecay(const tAnalogSelfTestPath& path, const tDecayTiming& timing) noexcept {
  if (_status.isFatal()) return;
  setAperture(4.0);
  setPath(path);
  tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_SAMPLE_TRIGGER, 0, kTriggerSourceSoftware, _status);
  tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 2, _status);
  const bool configured = _status.isNotFatal();
  if (configured) take(qxdmm20_Initiate(_vi), kLineInitiate);
  // The second point is the decayed one: the trigger waits on the pause.
  tThreadUtility::sleep(timing.waitMilliseconds, kTimerUnitMilliseconds);
  ViReal64 readings[2] = {0.0, 0.0};
  if (configured && _status.isNotFatal()) {
    take(qxdmm20_SendSoftwareTrigger(_vi), kLineTrigger);
    if (_status.isNotFatal()) {
      ViInt32 points = 0;
      const ViStatus fetched = qxdmm20_FetchMultiPoint(_vi, kMaximumTimeAutomatic, 2, readings, &points);
      take(fetched, kLineFetch);
      if (fetched >= 0) {
        tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_SAMPLE_TRIGGER, 0, kTriggerSourceImmediate, _status);
        tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 1, _status);
      }
    }
  }
  check(path, decayRatio(readings[0], readings[1], timing.scale));
  setAperture(1.0);
}

void tAnalogSelfTestRun::buildMessage(ViChar* message, bool withDetail) noexcept {
  if (_result <= 999 || _status.code != kSelfTestFailed) return;
  int32_t messageId = 0;
  getSelfTestPathMessageId(_result, messageId);
  qxstd::string text;
  const int32_t looked = getLocalizedMessage(_vi, messageId, text);
  _unit(_status, looked, kLineMessage);
  size_t length = looked == 0 ? std::strlen(text.c_str()) : 0;
  if (length > kTextLimit) length = kTextLimit;
  std::memcpy(message, text.c_str(), length);
  if (withDetail) {
    size_t detail = std::strlen(_detail);
    if (detail > kTextLimit - length) detail = kTextLimit - length;
    std::memcpy(message + length, _detail, detail);
    length += detail;
  }
  message[length] = '\0';
}

void tAnalogSelfTestRun::recordSetup() noexcept { _unit(_status, _setupResult, kLineSetup); }

void tAnalogSelfTestRun::fail(ViInt16 code, int32_t line) noexcept {
  _unit(_status, kSelfTestFailed, line);
  _result = code;
}

// Lines go in while the text holds fewer than 255 characters, cut to fit
// within 255. Path -1 has no number of its own to show.
void tAnalogSelfTestRun::appendPathLine(const tAnalogSelfTestPath& path, double value) noexcept {
  const size_t used = std::strlen(_detail);
  if (used >= kTextLimit) return;
  if (path.path == kPathWithoutCheck) {
    std::snprintf(_detail + used, kTextSize - used, "\nResult: %f\nLimits\n\tMax: %f\n\tMin: %f\n", value, path.upper,
                  path.lower);
    return;
  }
  std::snprintf(_detail + used, kTextSize - used, "\npath: %d\nResult: %f\nLimits\n\tMax: %f\n\tMin: %f\n", path.path,
                value, path.upper, path.lower);
}

void tAnalogSelfTestRun::appendRatioLine(double ratio) noexcept {
  const size_t used = std::strlen(_detail);
  if (used >= kTextLimit) return;
  std::snprintf(_detail + used, kTextSize - used, "\nRatio Test\nResult: %f\n", ratio);
}

void tAnalogSelfTestRun::setPath(const tAnalogSelfTestPath& path) noexcept {
  tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_FUNCTION, 0, path.function, _status);
  tIVIStatusWrapper::setAttributeViInt32(_vi, "", QXDMM_ATTR_AUTO_ZERO, 0, path.autoZero, _status);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_SETTLE_TIME, 0, path.settleTime, _status);
}

void tAnalogSelfTestRun::take(ViStatus result, int32_t line) noexcept { _unit(_status, result, line); }

void tAnalogSelfTestRun::takeSetup(ViStatus result) noexcept {
  if (_setupResult == 0) _setupResult = result;
}

}  // namespace nQXDMM220
