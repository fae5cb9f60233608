#include "qxdmm20/selfCalV31xImplementation.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "driverCommon/calibrationRecord.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"selfCalV31xImplementation"};

constexpr int kLineMagicUndefined = 120;
constexpr int kLineMagicRange = 128;
constexpr int kLineShape = 200;
constexpr int kLineMeasurementShape = 207;
constexpr int kLineDifferenceShape = 230;
constexpr int kLineZeroStep6 = 310;
constexpr int kLineZeroStep7 = 350;
constexpr int kLineZeroStep8 = 402;
constexpr int kLineCurrentCount = 551;
constexpr int kLineACCurrentCount = 570;
constexpr int kLineNotFinite = 600;

// Entries of the DC-voltage group and the 4-wire group the steps address.
constexpr int32_t kDCVoltageEntries = 13;
constexpr int32_t kResistance4WireEntries = 6;
constexpr int32_t kResistance2WireEntries = kResistance4WireEntries + 1;
constexpr int32_t kACVoltageEntries = 5;

// Ratio steps: W.DCV[b] from W.DCV[a] and the means of i1 to i6.
struct tRatioStep {
  int a, b, i1, i2, i3, i4, i5, i6;
};
constexpr tRatioStep kRatioSteps[] = {
    {7, 6, 5, 7, 9, 11, 13, 12},
    {6, 5, 5, 7, 15, 17, 19, 18},
    {7, 2, 21, 23, 25, 27, 29, 28},
    {7, 12, 31, 33, 35, 37, 39, 38},
};

// Transfer steps: W.DCV[d] from W.DCV[b] / W.DCV[c] x W.DCV[a], further
// scaled by a ratio of means when i1 is given (kNone: not given).
constexpr int kNone = -1;
struct tTransferStep {
  int a, b, c, d, i1, i2, i3, i4, i5, i6;
};
constexpr tTransferStep kTransferSteps[] = {
    {6, 2, 7, 1, kNone, kNone, kNone, kNone, 41, 40},
    {6, 12, 7, 11, kNone, kNone, kNone, kNone, 43, 42},
    {5, 2, 7, 0, kNone, kNone, kNone, kNone, 45, 44},
    {5, 12, 7, 10, kNone, kNone, kNone, kNone, 47, 46},
    {6, 7, 5, 8, 21, 23, 49, 51, 53, 52},
    {7, 8, 6, 9, kNone, kNone, kNone, kNone, 55, 54},
    {6, 12, 10, 3, 31, 33, 57, 59, 61, 60},
    {3, 12, 11, 4, kNone, kNone, kNone, kNone, 63, 62},
};

// The DC-voltage entries whose change scales the AC voltage entries 0 to 4.
constexpr int kACVoltageFactors[kACVoltageEntries] = {10, 11, 12, 6, 7};
// The DC-voltage entries whose change scales each DC-current entry, by the
// DC-current count.
constexpr int kDCCurrentFactors3[] = {6, 6, 5};
constexpr int kDCCurrentFactors8[] = {6, 5, 5, 5, 5, 5, 6, 5};

// The arithmetic of the steps over one measurement array.
class tSteps {
 public:
  tSteps(const tSelfCalMeasurementArray& m, nQXMDBG100::tStatus2& status) : _m(m), _status(status) {}

  double mean(int k) const {
    if (_status.isFatal()) return 0.0;
    const tSelfCalValueArray& e = *_m.entry(k);
    if (e.count() <= 0) return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < e.count(); ++i) sum += e[i];
    return sum / e.count();
  }

  // The mean of E(a)[i] - E(b)[i] over the count of E(a).
  double dm(int a, int b) const {
    if (_status.isFatal()) return 0.0;
    const tSelfCalValueArray& ea = *_m.entry(a);
    const tSelfCalValueArray& eb = *_m.entry(b);
    if (ea.count() <= 0) return 0.0;
    if (eb.count() < ea.count()) {
      setCode(_status, kUnsupportedMode, kLineDifferenceShape);
      return 0.0;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < ea.count(); ++i) sum += ea[i] - eb[i];
    return sum / ea.count();
  }

  // {s, -(s x mean(i5)), -(dm(i5, i6) x s)}.
  tSelfCalConstant entry(double s, int i5, int i6) const { return {s, -(s * mean(i5)), -(dm(i5, i6) * s)}; }

  double ratio(int i1, int i2, int i3, int i4) const { return (mean(i1) - mean(i2)) / (mean(i3) - mean(i4)); }

 private:
  const tSelfCalMeasurementArray& _m;
  nQXMDBG100::tStatus2& _status;
};

bool isFinite(const tSelfCalConstant& c) {
  return std::isfinite(c.slope) && std::isfinite(c.offset) && std::isfinite(c.azOffset);
}

// Sets whose counts the steps can address: every group present, the
// DC-voltage, AC, 2-wire and 4-wire groups at least as long as the steps
// reach.
bool fitsTheSteps(const tSelfCalConstantSet& set) {
  if (!set.complete()) return false;
  return set.groups[kGroupDCVoltage]->count() >= kDCVoltageEntries &&
         set.groups[kGroupACVoltage]->count() >= kACVoltageEntries &&
         set.groups[kGroupACVoltageDCCoupled]->count() >= kACVoltageEntries &&
         set.groups[kGroupResistance4Wire]->count() >= kResistance4WireEntries &&
         set.groups[kGroupResistance2Wire]->count() >= kResistance2WireEntries;
}

// Steps 1 to 3: the thirteen DC-voltage entries.
void computeDCVoltage(const tSteps& m, const tSelfCalConstantArray& cur, tSelfCalConstantArray& w, double vRef,
                      nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const double d0 = m.dm(1, 0) * cur[7].slope + cur[7].azOffset;
  const double s = vRef / d0 * cur[7].slope;
  w[7] = m.entry(s, 3, 2);
  for (const tRatioStep& r : kRatioSteps) {
    if (status.isFatal()) return;
    w[r.b] = m.entry(m.ratio(r.i1, r.i2, r.i3, r.i4) * w[r.a].slope, r.i5, r.i6);
  }
  for (const tTransferStep& t : kTransferSteps) {
    if (status.isFatal()) return;
    double s2 = w[t.b].slope / w[t.c].slope * w[t.a].slope;
    if (t.i1 != kNone) s2 = s2 * m.ratio(t.i1, t.i2, t.i3, t.i4);
    w[t.d] = m.entry(s2, t.i5, t.i6);
  }
}

// Steps 4 to 9: the 4-wire slopes from the two current references.
void computeResistance4Wire(const tSteps& m, const tSelfCalConstantArray& wDCV, const tSelfCalConstantArray& cur,
                            tSelfCalConstantArray& w, double rRef100uA, double rRef10uA,
                            nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const double t = w[3].slope;
  w[3].slope = (rRef10uA / ((m.mean(65) - m.mean(64)) * t)) * t;
  w[4].slope = wDCV[7].slope / wDCV[6].slope * w[3].slope;

  const double p = m.dm(67, 66) * w[4].slope;
  const double q = m.dm(69, 68);
  if (status.isFatal()) return;
  if (q == 0.0) return setCode(status, kUnsupportedMode, kLineZeroStep6);
  w[5].slope = p / q;

  const double c = m.dm(71, 70) * cur[2].slope;
  if (status.isFatal()) return;
  if (c == 0.0) return setCode(status, kUnsupportedMode, kLineZeroStep7);
  w[2] = {rRef100uA / c * cur[2].slope, cur[2].offset, cur[2].azOffset};

  const double c1 = m.dm(73, 72) * w[2].slope;
  const double c2 = m.dm(75, 74) * cur[1].slope;
  if (status.isFatal()) return;
  if (c2 == 0.0) return setCode(status, kUnsupportedMode, kLineZeroStep8);
  const double s = cur[1].slope * (c1 / c2);
  // The divisor is negative.
  w[1] = {((rRef10uA - rRef100uA) / -100000.0) * s + s, cur[1].offset, cur[1].azOffset};

  w[0].slope = wDCV[5].slope / wDCV[6].slope * w[1].slope;
}

// Step 10: the AC and current slopes follow the change of their DC-voltage
// entries; the current set's slopes are scaled in place.
void scaleACAndCurrent(tSelfCalConstantSet& cur, tSelfCalConstantSet& w, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tSelfCalConstantArray& curDCV = *cur.groups[kGroupDCVoltage];
  const tSelfCalConstantArray& wDCV = *w.groups[kGroupDCVoltage];
  for (int i = 0; i < kACVoltageEntries; ++i) {
    const int v = kACVoltageFactors[i];
    const double f = wDCV[v].slope / curDCV[v].slope;
    for (const tSelfCalGroup g : {kGroupACVoltage, kGroupACVoltageDCCoupled}) {
      tSelfCalConstant& entry = (*cur.groups[g])[i];
      entry.slope = entry.slope * f;
      (*w.groups[g])[i] = entry;
    }
  }

  tSelfCalConstantArray& curDCI = *cur.groups[kGroupDCCurrent];
  const int* factors = nullptr;
  if (curDCI.count() == static_cast<int32_t>(std::size(kDCCurrentFactors3))) factors = kDCCurrentFactors3;
  if (curDCI.count() == static_cast<int32_t>(std::size(kDCCurrentFactors8))) factors = kDCCurrentFactors8;
  if (factors == nullptr) return setCode(status, kUnsupportedMode, kLineCurrentCount);
  for (int32_t i = 0; i < curDCI.count(); ++i) {
    const int v = factors[i];
    curDCI[i].slope = curDCI[i].slope * (wDCV[v].slope / curDCV[v].slope);
    (*w.groups[kGroupDCCurrent])[i] = curDCI[i];
  }

  tSelfCalConstantArray& wACI = *w.groups[kGroupACCurrent];
  // Each AC-current entry takes the DC-current slope of its index.
  if (wACI.count() > curDCI.count()) return setCode(status, kUnsupportedMode, kLineACCurrentCount);
  for (int32_t i = 0; i < wACI.count(); ++i) wACI[i].slope = curDCI[i].slope;
}

// Step 11: the 2-wire slopes are the 4-wire ones; the last entry stays.
void copyResistance2Wire(tSelfCalConstantSet& w, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (int k = 0; k < kResistance4WireEntries; ++k) {
    (*w.groups[kGroupResistance2Wire])[k].slope = (*w.groups[kGroupResistance4Wire])[k].slope;
  }
}

// Nothing is handed on that is not a number, nor a slope whose EEPROM form
// is no finite float.
void checkFinite(int32_t magic, const tSelfCalConstantSet& w, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (const tSelfCalConstantArray* group : w.groups) {
    for (int32_t i = 0; i < group->count(); ++i) {
      if (!isFinite((*group)[i]) || !slopeIsStorable(magic, (*group)[i].slope)) {
        return setCode(status, kConstantNotANumber, kLineNotFinite);
      }
    }
  }
}

}  // namespace

void computeMagicNumber(int32_t count, const int32_t* samples, int32_t& magic, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  int64_t sumPos = 0;
  int64_t sumNeg = 0;
  int64_t nPos = 0;
  int64_t nNeg = 0;
  for (int32_t i = 0; samples != nullptr && i < count; ++i) {
    if (samples[i] > 0) {
      sumPos += samples[i];
      ++nPos;
    } else if (samples[i] < 0) {
      sumNeg += samples[i];
      ++nNeg;
    }
  }
  if (nPos == 0 || nNeg == 0) return setCode(status, kUnsupportedMode, kLineMagicUndefined);
  const double value = std::floor((static_cast<double>(sumPos) / static_cast<double>(nPos) -
                                   static_cast<double>(sumNeg) / static_cast<double>(nNeg)) *
                                      0.5 +
                                  1.0 + 0.5);
  if (!(value <= std::numeric_limits<int32_t>::max())) return setCode(status, kUnsupportedMode, kLineMagicRange);
  magic = static_cast<int32_t>(value);
}

bool slopeIsStorable(int32_t magic, double slope) noexcept { return fitsFloat(static_cast<double>(magic) * slope); }

void processCalibrationData(int32_t magic, tSelfCalConstantSet& cur, const tSelfCalMeasurementArray& measurements,
                            tSelfCalConstantSet& out, double vRef, double rRef100uA, double rRef10uA,
                            nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!fitsTheSteps(cur) || !out.complete()) return setCode(status, kUnsupportedMode, kLineShape);
  if (measurements.count() < kSelfCalMeasurementEntries) {
    return setCode(status, kUnsupportedMode, kLineMeasurementShape);
  }

  tSelfCalConstantSet w;
  for (int g = 0; g < kSelfCalGroupCount; ++g) {
    w.groups[g] = duplicateConstantArray(*cur.groups[g], status);
    if (w.groups[g] == nullptr) return;
  }

  const tSteps m(measurements, status);
  computeDCVoltage(m, *cur.groups[kGroupDCVoltage], *w.groups[kGroupDCVoltage], vRef, status);
  computeResistance4Wire(m, *w.groups[kGroupDCVoltage], *cur.groups[kGroupResistance4Wire],
                         *w.groups[kGroupResistance4Wire], rRef100uA, rRef10uA, status);
  scaleACAndCurrent(cur, w, status);
  copyResistance2Wire(w, status);
  checkFinite(magic, w, status);
  if (status.isFatal()) return;

  // Every count first, so that `out` changes whole or not at all: the copy
  // of a group whose counts differ records the mismatch.
  for (int g = 0; g < kSelfCalGroupCount; ++g) {
    if (out.groups[g]->count() != w.groups[g]->count()) return copyConstantArray(*w.groups[g], *out.groups[g], status);
  }
  for (int g = 0; g < kSelfCalGroupCount; ++g) copyConstantArray(*w.groups[g], *out.groups[g], status);
}

}  // namespace nQXDMM220
