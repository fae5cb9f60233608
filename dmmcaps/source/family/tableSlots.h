#pragma once
// The table lookups of the function slots, one template per slot, read from a
// family's derived tables. Every argument is checked against its table before
// it indexes anything: callers pass triples, rows and ids they received from
// outside.

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "build/lineTypes.h"
#include "family/familyTables.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxstd/String.h"

namespace nQXDMMCAPS000::family {

template <const auto& kT>
int32_t getRowIndex(uint32_t mode, uint32_t range, uint32_t third) noexcept {
  return kT.rowOf(mode, range, third);
}

// A row past the table reads as (-1, -1, -1, 0.0f).
template <const auto& kT>
void getRowSettings(uint32_t row, int32_t* mode, int32_t* range, int32_t* third, int32_t* rangeValueBits) noexcept {
  const tRow r = row < kT.kRowCount ? kT.rows[row] : tRow{-1, -1, -1, 0.0f};
  if (mode != nullptr) *mode = r.mode;
  if (range != nullptr) *range = r.range;
  if (third != nullptr) *third = r.third;
  if (rangeValueBits != nullptr) *rangeValueBits = std::bit_cast<int32_t>(r.value);
}

template <const auto& kT>
uint32_t getSharedConstantPosition(uint32_t position) noexcept {
  return position < kT.kRowCount ? kT.shared[position] : position;
}

// kAC has one more entry than rows, {-1, 0}, which is answered as well.
template <const auto& kAC>
void getRowACIndex(uint32_t row, int32_t* acIndex, int32_t* count) noexcept {
  if (row >= kAC.size()) return;
  if (acIndex != nullptr) *acIndex = kAC[row].index;
  if (count != nullptr) *count = kAC[row].count;
}

template <const auto& kWords, uint32_t kLastEntry>
void getFrontEndWords(uint32_t entry, int32_t* word1, int32_t* word2) noexcept {
  static_assert(kLastEntry < std::size(kWords));
  if (entry > kLastEntry) return;
  if (word1 != nullptr) *word1 = kWords[entry].first;
  if (word2 != nullptr) *word2 = kWords[entry].second;
}

template <const auto& kT>
int32_t getModeConstantPosition(uint32_t value) noexcept {
  return kT.modeInverse.find(value);
}

template <const auto& kT>
int32_t getLayoutPosition(uint32_t id) noexcept {
  return kT.layoutInverse.find(id);
}

int32_t getConstantE(uint32_t value) noexcept;
int32_t getConstantF(uint32_t value) noexcept;

// The configuration of an id (100000 + index) or of a plain index, null when none.
template <const auto& kT>
const build::tCalConfig* configOf(uint32_t id) noexcept {
  const uint32_t index = id >= kFirstCalConfigId ? id - kFirstCalConfigId : id;
  return index < kT.kConfigCount ? &kT.configs[index] : nullptr;
}

template <const auto& kT>
int32_t getCalConfigSettings(uint32_t id, int32_t* mode, int32_t* range, int32_t* third) noexcept {
  const build::tCalConfig* c = configOf<kT>(id);
  if (c == nullptr) return -1;
  if (mode != nullptr) *mode = c->mode;
  if (range != nullptr) *range = c->range;
  if (third != nullptr) *third = c->third;
  return 0;
}

template <const auto& kT>
int32_t findCalConfigByName(const char* name, int32_t* mode, int32_t* range, int32_t* third) noexcept {
  if (name == nullptr) return -1;
  for (const build::tCalConfig& c : kT.configs)
    if (std::strcmp(c.name, name) == 0)
      return getCalConfigSettings<kT>(static_cast<uint32_t>(c.index), mode, range, third);
  return -1;
}

template <const auto& kT>
int32_t getCalConfigName(uint32_t id, const char** name) noexcept {
  const build::tCalConfig* c = configOf<kT>(id);
  if (c == nullptr) return -1;
  if (name != nullptr) *name = c->name;
  return 0;
}

// A refused allocation leaves a string's text unchanged and sets its failure
// flag, which the caller reads.
template <const auto& kT>
int32_t getRowNames(uint32_t row, qxstd::string& mode, qxstd::string& range, qxstd::string& third) noexcept {
  if (row >= kT.kRowCount) return -1;
  mode.assign(kT.names[row].mode);
  range.assign(kT.names[row].range);
  third.assign(kT.names[row].third);
  return 0;
}

template <const auto& kT, const auto& kDefaultRanges, uint32_t kModeLimit>
int32_t getMRZNames(uint32_t mode, uint32_t range, uint32_t third, qxstd::string& modeName, qxstd::string& rangeName,
                    qxstd::string& thirdName) noexcept {
  const data::tAutoRangeCodes& codes = kT.autoRangeCodes;
  const bool autoCode = range == codes.autoRange || range == codes.noChange || range == codes.autoRangeOnce;
  uint32_t lookupRange = range;
  if (autoCode && mode < kModeLimit) {
    for (const build::tDefaultRangeLine& line : kDefaultRanges)
      for (uint32_t i = 0; i < line.modeCount; ++i)
        if (line.modes[i] == mode) lookupRange = line.range;
  }
  const int32_t row = kT.rowOf(mode, lookupRange, third);
  if (row < 0) return -1;
  // Each output is assigned once, so a refused allocation keeps its old text.
  const char* rangeText = kT.names[row].range;
  if (range == codes.autoRange) {
    rangeText = data::kRangeAutoRangeName;
  } else if (range == codes.noChange) {
    rangeText = data::kRangeNoChangeName;
  } else if (range == codes.autoRangeOnce) {
    rangeText = data::kRangeAutoRangeOnceName;
  }
  modeName.assign(kT.names[row].mode);
  rangeName.assign(rangeText);
  thirdName.assign(kT.names[row].third);
  return 0;
}

template <const auto& kTiming>
int32_t getSelfCalTiming(uint32_t entry, tDMMCapsSelfCalTiming* timing) noexcept {
  if (entry >= std::size(kTiming) || timing == nullptr) return -1;
  *timing = kTiming[entry];
  return 0;
}
int32_t noSelfCalTiming(uint32_t entry, tDMMCapsSelfCalTiming* timing) noexcept;

template <const auto& kTable>
void getExtraTable(int32_t* count, const tDMMCapsExtraEntry** table) noexcept {
  if (count != nullptr) *count = static_cast<int32_t>(std::size(kTable));
  if (table != nullptr) *table = std::data(kTable);
}
void noExtraTable(int32_t* count, const tDMMCapsExtraEntry** table) noexcept;

// The L/C slots of models without L/C data.
int32_t noRowLCWord(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept;
float noRowLCValue(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept;

}  // namespace nQXDMMCAPS000::family
