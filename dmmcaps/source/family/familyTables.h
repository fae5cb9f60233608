/*
 * Derives a family's lookup data from a compact row list. buildFamily takes the expanded rows, a
 * vocabulary and index arrays and returns one tFamilyTables value, whose arrays share the row
 * number as index, and it calls a build:: error function when an input does not fit. rowOf then
 * answers lookups on that value, both for the slot templates and for the constexpr predicates
 * further down. Those predicates compare a finished value with separately written blocks,
 * configurations and self-calibration plans, so they need buildFamily's result first.
 */
#pragma once
// The tables one family derives from its transcription at compile time: rows
// with names and values, the MRZ table, shared positions, configurations,
// modeConstants and the inverse lookups.

#include <array>
#include <cstdint>
#include <span>

#include "build/tableBuilders.h"
#include "data/eepromLayout.h"
#include "data/family.h"
#include "data/sharedBlocks.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

// Configuration index i is published as this number plus i, so index 5 becomes 100005. configOf
// accepts either form and reads anything from this number upward as an id, so plain indexes must
// stay below it.
inline constexpr uint32_t kFirstCalConfigId = 100000;
inline constexpr size_t kModeConstantsSize = 144;
// Positions 0 to 88 of modeConstants hold configuration ids; two more sit at 142 and 143, behind
// the mode values.
inline constexpr size_t kModeConfigPositions = 89;
// blocksAgree expects the plane count here, one past the last valid mode index.
inline constexpr size_t kModeInvalidPosition = 133;
// The value here comes from the caller of buildFamily instead of a search by name.
inline constexpr size_t kModeWithoutRowsPosition = 115;

// The three coordinates are plane indexes; value is computed from the name of the range, not
// transcribed.
struct tRow {
  int32_t mode;
  int32_t range;
  int32_t third;
  float value;
};

struct tRowWords {
  int32_t first;
  int32_t second;
};

struct tRowNames {
  const char* mode;
  const char* range;
  const char* third;
};

// An index of -1 goes with a count of 0.
struct tACEntry {
  int32_t index;
  int32_t count;
};

// N is the number of rows, P, R and Z the extents of the mode, range and third coordinates, and C
// the number of configurations.
template <size_t N, size_t P, size_t R, size_t Z, size_t C>
struct tFamilyTables {
  static constexpr size_t kRowCount = N;
  static constexpr size_t kPlanes = P;
  static constexpr size_t kRanges = R;
  static constexpr size_t kThirds = Z;
  static constexpr size_t kConfigCount = C;

  std::array<tRow, N> rows;
  std::array<tRowWords, N> words;
  std::array<tRowNames, N> names;
  // One cell for each possible triple, holding its row number or -1, with third varying fastest.
  std::array<int32_t, P * R * Z> mrz;
  std::array<uint32_t, N> shared;
  std::array<build::tCalConfig, C> configs;
  std::array<int32_t, kModeConstantsSize> modeConstants;
  // Maps a value back to its position. It covers the whole of modeConstants, while layoutInverse
  // covers only the first kLayoutUsed entries of the layout.
  build::tInverse<kModeConstantsSize> modeInverse;
  std::array<uint32_t, data::kLayoutSize> eepromLayout;
  build::tInverse<data::kLayoutSize> layoutInverse;
  data::tAutoRangeCodes autoRangeCodes;

  // The row of a triple inside the planes, -1 when none.
  constexpr int32_t rowOf(int64_t mode, int64_t range, int64_t third) const {
    // The 64-bit parameters keep both kinds of caller correct: an int32_t of -1 fails the lower
    // test, and a uint32_t of 0xFFFFFFFF stays a large positive number and fails the upper one.
    if (mode < 0 || range < 0 || third < 0 || mode >= static_cast<int64_t>(P) || range >= static_cast<int64_t>(R) ||
        third >= static_cast<int64_t>(Z))
      return -1;
    // With R = 10 and Z = 4, the triple (2, 3, 1) reads cell (2 * 10 + 3) * 4 + 1 = 93.
    return mrz[static_cast<size_t>((mode * static_cast<int64_t>(R) + range) * static_cast<int64_t>(Z) + third)];
  }
};

// Name tables are searched own first, then base (a family that extends
// another's vocabulary passes the other's as base).
struct tVocabulary {
  // Mode names are found by mode index alone; range and third names are looked up together with
  // the mode, so one index can be named differently under two modes.
  std::span<const build::tIndexName> ownModes;
  std::span<const build::tIndexName> baseModes;
  std::span<const build::tNameLine> ownRanges;
  std::span<const build::tNameLine> baseRanges;
  std::span<const build::tNameLine> ownThirds;
  std::span<const build::tNameLine> baseThirds;
};

// The runs must expand to N + 1 indexes ending in -1, so that row number N still gets an answer.
// With N = 2, count 5 and indexes 0, 1, -1 the result is {0, 5}, {1, 5}, {-1, 0}.
template <size_t N>
constexpr std::array<tACEntry, N + 1> buildACTable(std::span<const build::tIndexRun> runs, int32_t count) {
  const auto indexes = build::expandIndexRuns<N + 1>(runs);
  std::array<tACEntry, N + 1> out{};
  for (size_t r = 0; r <= N; ++r) out[r] = {indexes[r], indexes[r] == -1 ? 0 : count};
  if (out[N].index != -1) build::rowOutsideTheTable();
  return out;
}

// The order of specs fixes the row numbers, so shared must follow the same order. The blocks are
// filled before their inverses are built.
template <size_t N, size_t P, size_t R, size_t Z, size_t C>
constexpr tFamilyTables<N, P, R, Z, C> buildFamily(data::tFamily family,
                                                   const std::array<build::tExpandedRow, N>& specs,
                                                   const tVocabulary& vocabulary, const std::array<uint32_t, N>& shared,
                                                   const std::array<build::tCalConfig, C>& configs,
                                                   const std::array<int32_t, kModeConfigPositions>& modeConfigIndexes,
                                                   const std::array<int32_t, 2>& modeConfigIndexes142,
                                                   int32_t modeWithoutRows) {
  tFamilyTables<N, P, R, Z, C> t{};
  for (size_t r = 0; r < N; ++r) {
    const build::tExpandedRow& s = specs[r];
    const char* mode = build::modeNameOf({vocabulary.ownModes, vocabulary.baseModes}, s.mode);
    const char* range = build::nameOf({vocabulary.ownRanges, vocabulary.baseRanges}, s.mode, s.range);
    const char* third = build::nameOf({vocabulary.ownThirds, vocabulary.baseThirds}, s.mode, s.third);
    // This has to precede rangeValueOf, which reads the text of the range name.
    if (mode == nullptr || range == nullptr || third == nullptr) build::noNameForThisCoordinate();
    t.rows[r] = {s.mode, s.range, s.third, build::rangeValueOf(range)};
    t.words[r] = {s.word1, s.word2};
    t.names[r] = {mode, range, third};
  }
  t.mrz = build::buildMRZ<P, R, Z>(specs);
  t.shared = shared;
  t.configs = configs;
  t.autoRangeCodes = data::kAutoRangeCodes[data::columnOf(family)];

  // modeConstants: configuration ids, then the mode values by name.
  auto configId = [](int32_t index) {
    // -1 marks a position without a configuration and passes through unchanged; another index
    // outside 0 to C - 1 is reported.
    if (index != -1 && (index < 0 || static_cast<size_t>(index) >= C)) build::rowOutsideTheTable();
    return index == -1 ? -1 : static_cast<int32_t>(kFirstCalConfigId) + index;
  };
  for (size_t p = 0; p < kModeConfigPositions; ++p) t.modeConstants[p] = configId(modeConfigIndexes[p]);
  std::array<const char*, P> modeNames{};
  for (size_t m = 0; m < P; ++m)
    modeNames[m] = build::modeNameOf({vocabulary.ownModes, vocabulary.baseModes}, static_cast<int32_t>(m));
  for (size_t k = 0; k < std::size(data::kModeConstantNames); ++k) {
    const size_t p = data::kModeNamesFirstPosition + k;
    const char* name = data::kModeConstantNames[k];
    // Stays -1 when the family has no mode of this name.
    int32_t value = -1;
    if (p == kModeWithoutRowsPosition) {
      value = modeWithoutRows;
    } else if (build::textEqual(name, "kModeInvalid")) {
      value = static_cast<int32_t>(P);
    } else {
      // The search does not stop at a match, so if two modes shared a name the higher index would
      // be kept.
      for (size_t m = 0; m < P; ++m)
        if (build::textEqual(modeNames[m], name)) value = static_cast<int32_t>(m);
    }
    t.modeConstants[p] = value;
  }
  t.modeConstants[142] = configId(modeConfigIndexes142[0]);
  t.modeConstants[143] = configId(modeConfigIndexes142[1]);
  // Must come after the last write to modeConstants, positions 142 and 143 included, because the
  // inverse is computed from the finished block.
  t.modeInverse = build::invert(t.modeConstants, kModeConstantsSize);

  t.eepromLayout = data::layoutOf(family);
  t.layoutInverse = build::invert(t.eepromLayout, data::kLayoutUsed);

  // Every configuration is named once in modeConstants and measures a row.
  for (size_t c = 0; c < C; ++c) {
    int32_t seen = 0;
    for (int32_t v : t.modeConstants)
      if (v == static_cast<int32_t>(kFirstCalConfigId + c)) ++seen;
    if (seen != 1) build::derivedValueDisagrees();
    // The stored index must equal the array position, since configOf uses the id as an array
    // offset and findCalConfigByName passes the stored index back through it.
    if (configs[c].index != static_cast<int32_t>(c)) build::linesNotContiguous();
  }
  return t;
}

// True when each configuration index appears exactly once in the block.
template <size_t C, size_t N>
constexpr bool eachConfigurationOnce(const std::array<int32_t, N>& block) {
  // Catches a missing index (seen is 0) and a repeated one (seen is 2 or more). With C = 3, the
  // block {2, -1, 0, 1} passes and {0, 1, 1, 2} does not.
  for (size_t c = 0; c < C; ++c) {
    int32_t seen = 0;
    for (int32_t v : block)
      if (v == static_cast<int32_t>(c)) ++seen;
    if (seen != 1) return false;
  }
  // The first pass ignores foreign values, so {0, 1, 2, 3} with C = 3 gets through it and is
  // refused here.
  for (int32_t v : block)
    if (v != -1 && (v < 0 || static_cast<size_t>(v) >= C)) return false;
  return true;
}

// The agreements between a family's blocks and its tables.
template <class T>
constexpr bool blocksAgree(const T& t, const std::array<int32_t, 73>& rangeConstants,
                           const std::array<int32_t, 13>& impedanceConstants,
                           const std::array<int32_t, 91>& calConfigConstants) {
  const data::tAutoRangeCodes& codes = t.autoRangeCodes;
  return rangeConstants[70] == static_cast<int32_t>(T::kRanges) &&
         rangeConstants[71] == static_cast<int32_t>(codes.noChange) &&
         rangeConstants[30] == static_cast<int32_t>(codes.autoRange) &&
         rangeConstants[31] == static_cast<int32_t>(codes.autoRangeOnce) &&
         t.modeConstants[kModeInvalidPosition] == static_cast<int32_t>(T::kPlanes) &&
         impedanceConstants[11] == static_cast<int32_t>(T::kThirds) &&
         eachConfigurationOnce<T::kConfigCount>(calConfigConstants);
}

// True when every configuration triple is a row, except the ones named.
template <class T>
constexpr bool configurationsMeasureRows(const T& t, std::initializer_list<const char*> exceptions = {}) {
  for (const build::tCalConfig& c : t.configs) {
    bool excepted = false;
    for (const char* e : exceptions) excepted = excepted || build::textEqual(e, c.name);
    // An exception is matched by configuration name; one that matches no configuration has no
    // effect.
    if (!excepted && t.rowOf(c.mode, c.range, c.third) < 0) return false;
  }
  return true;
}

// The plan of eight triple lists; both AC voltage lists have one count.
template <size_t kDCV, size_t kDCI, size_t kDiode, size_t kACV, size_t kACI, size_t k2W, size_t k4W>
constexpr tDMMCapsSelfCalPlan makeSelfCalPlan(
    const tDMMCapsTriple (&dcVoltage)[kDCV], const tDMMCapsTriple (&dcCurrent)[kDCI],
    const tDMMCapsTriple (&mirror)[kDiode], const tDMMCapsTriple (&acVoltage)[kACV],
    const tDMMCapsTriple (&acVoltageDcCoupled)[kACV], const tDMMCapsTriple (&acCurrent)[kACI],
    const tDMMCapsTriple (&resistance2Wire)[k2W], const tDMMCapsTriple (&resistance4Wire)[k4W]) {
  // The plan stores pointers to the caller's arrays, which therefore have to outlive it. The
  // counts come from the array types and cannot drift from the lists.
  return {
      .dcVoltageCount = kDCV,
      .dcVoltage = dcVoltage,
      .dcCurrentCount = kDCI,
      .dcCurrent = dcCurrent,
      .mirrorCount = kDiode,
      .mirror = mirror,
      .acVoltageCount = kACV,
      .acVoltage = acVoltage,
      .acVoltageDcCoupled = acVoltageDcCoupled,
      .acCurrentCount = kACI,
      .acCurrent = acCurrent,
      .resistance2WireCount = k2W,
      .resistance2Wire = resistance2Wire,
      .resistance4WireCount = k4W,
      .resistance4Wire = resistance4Wire,
  };
}

// Checks a single list and stops at the first triple without a row. An empty list passes and its
// pointer is not read.
template <class T>
constexpr bool planTriplesAreRows(const T& t, const tDMMCapsTriple* triples, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (t.rowOf(triples[i].mode, triples[i].range, triples[i].third) < 0) return false;
  return true;
}

// True when every triple of every list of the plan is a row; the DC-coupled AC
// voltage list is left out when `withDcCoupled` is false.
template <class T>
constexpr bool planTriplesAreRows(const T& t, const tDMMCapsSelfCalPlan& plan, bool withDcCoupled = true) {
  // The DC-coupled list has no count of its own and is walked with acVoltageCount.
  return planTriplesAreRows(t, plan.dcVoltage, plan.dcVoltageCount) &&
         planTriplesAreRows(t, plan.dcCurrent, plan.dcCurrentCount) &&
         planTriplesAreRows(t, plan.mirror, plan.mirrorCount) &&
         planTriplesAreRows(t, plan.acVoltage, plan.acVoltageCount) &&
         (!withDcCoupled || planTriplesAreRows(t, plan.acVoltageDcCoupled, plan.acVoltageCount)) &&
         planTriplesAreRows(t, plan.acCurrent, plan.acCurrentCount) &&
         planTriplesAreRows(t, plan.resistance2Wire, plan.resistance2WireCount) &&
         planTriplesAreRows(t, plan.resistance4Wire, plan.resistance4WireCount);
}

}  // namespace nQXDMMCAPS000::family
