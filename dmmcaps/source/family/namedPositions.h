/*
 * Pairs enumerators of the public position enums with their own spelling and uses the pairs for
 * two consistency checks. The mode pairs are compared with data::kModeConstantNames by a
 * static_assert in this header, independently of any family. The range and third pairs are
 * compared by rowNamesAgreeWithBlocks, which needs a family's finished tables and its two constant
 * blocks. Both checks work on text, so a reordered enum or name list shows up as a mismatch
 * instead of a silently shifted index.
 */
#pragma once
// The position enums of the public header, with their enumerator names, so
// the derived blocks can be checked against them by name.

#include <cstdint>

#include "build/tableBuilders.h"
#include "data/sharedBlocks.h"
#include "qxdmmcaps/positions.h"

namespace nQXDMMCAPS000::family {

// The position is an offset into modeConstants, rangeConstants or impedanceConstants, depending on
// which list the pair stands in.
struct tNamedPosition {
  const char* name;
  uint32_t position;
};

// Text and value come from the same token, so a renamed enumerator cannot keep its old text:
// QX_NAMED(modePosition, kModeDiode) gives {"kModeDiode", modePosition::kModeDiode}. The macro is
// undefined again after the lists, so it does not reach files that include this header.
#define QX_NAMED(space, name) \
  tNamedPosition { #name, space::name }

// clang-format off
inline constexpr tNamedPosition kModePositions[] = {
    QX_NAMED(modePosition, kMode2WireResistance), QX_NAMED(modePosition, kMode4WireResistance),
    QX_NAMED(modePosition, kModeACCurrent), QX_NAMED(modePosition, kModeACCurrentDCCoupleACRMS),
    QX_NAMED(modePosition, kModeACCurrentDCCoupleTotalRMS), QX_NAMED(modePosition, kModeACVoltageACCouple),
    QX_NAMED(modePosition, kModeACVoltageDCCoupleACRMS), QX_NAMED(modePosition, kModeACVoltageDCCoupleTotalRMS),
    QX_NAMED(modePosition, kModeCal0uA), QX_NAMED(modePosition, kModeCal100uA), QX_NAMED(modePosition, kModeCal10uA),
    QX_NAMED(modePosition, kModeCal1mA), QX_NAMED(modePosition, kModeCal1uA), QX_NAMED(modePosition, kModeCal1uA_AC),
    QX_NAMED(modePosition, kModeCal4WRBias), QX_NAMED(modePosition, kModeCal4WRLkg100k),
    QX_NAMED(modePosition, kModeCal4WRLkg10M), QX_NAMED(modePosition, kModeCal770mV),
    QX_NAMED(modePosition, kModeCal770mV_MID), QX_NAMED(modePosition, kModeCal7V), QX_NAMED(modePosition, kModeCal7VAZ),
    QX_NAMED(modePosition, kModeCal7V_MID), QX_NAMED(modePosition, kModeCalACSource_Digitizer),
    QX_NAMED(modePosition, kModeCalDCCurrent), QX_NAMED(modePosition, kModeCalFront),
    QX_NAMED(modePosition, kModeCalFront_VGND), QX_NAMED(modePosition, kModeCalLCCal),
    QX_NAMED(modePosition, kModeCalLCCalDigitizer), QX_NAMED(modePosition, kModeCalLkg100k),
    QX_NAMED(modePosition, kModeCalLkg10M), QX_NAMED(modePosition, kModeCalMid), QX_NAMED(modePosition, kModeCalm770mV),
    QX_NAMED(modePosition, kModeCalm7V), QX_NAMED(modePosition, kModeCalm7V_MID), QX_NAMED(modePosition, kModeCapacitance),
    QX_NAMED(modePosition, kModeCapacitanceDigitizer), QX_NAMED(modePosition, kModeCurrent_Digitizer),
    QX_NAMED(modePosition, kModeDCCurrent), QX_NAMED(modePosition, kModeDCVoltage), QX_NAMED(modePosition, kModeDiode),
    QX_NAMED(modePosition, kModeFrequency), QX_NAMED(modePosition, kModeInductance),
    QX_NAMED(modePosition, kModeInductanceDigitizer), QX_NAMED(modePosition, kModeInvalid),
    QX_NAMED(modePosition, kModePeriod), QX_NAMED(modePosition, kModePowerSense_Digitizer),
    QX_NAMED(modePosition, kModePower_Digitizer), QX_NAMED(modePosition, kModeRatio),
    QX_NAMED(modePosition, kModeTempSensor), QX_NAMED(modePosition, kModeVACC_Digitizer),
    QX_NAMED(modePosition, kModeVDCC_Digitizer), QX_NAMED(modePosition, kModeVRef),
};

// Range positions whose names carry a real range (not the calibration ranges).
inline constexpr tNamedPosition kRangePositions[] = {
    QX_NAMED(rangePosition, kRange1), QX_NAMED(rangePosition, kRange10), QX_NAMED(rangePosition, kRange100),
    QX_NAMED(rangePosition, kRange100M), QX_NAMED(rangePosition, kRange100k), QX_NAMED(rangePosition, kRange100m),
    QX_NAMED(rangePosition, kRange100n), QX_NAMED(rangePosition, kRange100u), QX_NAMED(rangePosition, kRange10M),
    QX_NAMED(rangePosition, kRange10k), QX_NAMED(rangePosition, kRange10m), QX_NAMED(rangePosition, kRange10n),
    QX_NAMED(rangePosition, kRange10u), QX_NAMED(rangePosition, kRange1M), QX_NAMED(rangePosition, kRange1k),
    QX_NAMED(rangePosition, kRange1m), QX_NAMED(rangePosition, kRange1n), QX_NAMED(rangePosition, kRange1u),
    QX_NAMED(rangePosition, kRange2), QX_NAMED(rangePosition, kRange20), QX_NAMED(rangePosition, kRange200m),
    QX_NAMED(rangePosition, kRange20m), QX_NAMED(rangePosition, kRange3), QX_NAMED(rangePosition, kRange300),
    QX_NAMED(rangePosition, kRange300p), QX_NAMED(rangePosition, kRange5), QX_NAMED(rangePosition, kRange50),
    QX_NAMED(rangePosition, kRange500m), QX_NAMED(rangePosition, kRange50m), QX_NAMED(rangePosition, kRange5G),
    QX_NAMED(rangePosition, kRangeCal_100u_1K), QX_NAMED(rangePosition, kRangeCal_10u_1K),
    QX_NAMED(rangePosition, kRangeCal_1m_10K), QX_NAMED(rangePosition, kRangeCal_1m_1K),
    QX_NAMED(rangePosition, kRangeCal_1m_91), QX_NAMED(rangePosition, kRangeCal_500n_10K),
    QX_NAMED(rangePosition, kRangeCal_500n_1K), QX_NAMED(rangePosition, kRangeCal_500n_91),
    QX_NAMED(rangePosition, kRangeCal_50u_1K),
};

// Third-coordinate positions with a name of the vocabulary.
inline constexpr tNamedPosition kThirdPositions[] = {
    QX_NAMED(impedancePosition, kBiasOff), QX_NAMED(impedancePosition, kBiasOn),
    QX_NAMED(impedancePosition, kCurrentSource100uA), QX_NAMED(impedancePosition, kCurrentSource10uA),
    QX_NAMED(impedancePosition, kCurrentSource1mA), QX_NAMED(impedancePosition, kCurrentSource1uA),
    QX_NAMED(impedancePosition, kImpedance10M), QX_NAMED(impedancePosition, kImpedance10MBuf),
    QX_NAMED(impedancePosition, kImpedance1G), QX_NAMED(impedancePosition, kImpedance1M),
    QX_NAMED(impedancePosition, kImpedanceNone),
};
// clang-format on

#undef QX_NAMED

// The mode enum follows the name order of modeConstants.
constexpr bool modePositionsFollowNames() {
  // The order of the pairs does not matter, because each one is checked through its own position.
  for (const tNamedPosition& p : kModePositions) {
    // The mode names start at kModeNamesFirstPosition inside modeConstants, so this turns a block
    // position into an index of the name list. A position below the start wraps to a very large
    // number and fails the bound test that follows.
    const size_t k = p.position - data::kModeNamesFirstPosition;
    // The bound test has to stand first, as it keeps the name list from being read past its end.
    if (k >= std::size(data::kModeConstantNames) || !build::textEqual(data::kModeConstantNames[k], p.name))
      return false;
  }
  // The name list must be exactly one entry longer than the pairs, here 53 names for 52 pairs. A
  // name added without its enumerator and pair changes the difference and fails, even though the
  // loop would not notice it.
  return std::size(kModePositions) + 1 == std::size(data::kModeConstantNames);
}
// Evaluated wherever this header is included, so a change to the enum, the pairs or the names that
// breaks the agreement stops the build.
static_assert(modePositionsFollowNames());

// Every row whose range or third carries a named position has the index that
// the block holds at that position: the name tables and the blocks agree.
template <class T>
constexpr bool rowNamesAgreeWithBlocks(const T& t, const std::array<int32_t, 73>& rangeConstants,
                                       const std::array<int32_t, 13>& impedanceConstants) {
  // Looks from the rows towards the blocks: a pair whose name no row carries is not compared, and
  // a row name missing from the pairs is passed over. A row with range name "kRange10" and range
  // index 2, for example, needs rangeConstants[rangePosition::kRange10] to be 2.
  for (size_t r = 0; r < T::kRowCount; ++r) {
    for (const tNamedPosition& p : kRangePositions)
      if (build::textEqual(t.names[r].range, p.name) && rangeConstants[p.position] != t.rows[r].range) return false;
    // The same comparison for the third coordinate, against the impedance block.
    for (const tNamedPosition& p : kThirdPositions)
      if (build::textEqual(t.names[r].third, p.name) && impedanceConstants[p.position] != t.rows[r].third) return false;
  }
  return true;
}

}  // namespace nQXDMMCAPS000::family
