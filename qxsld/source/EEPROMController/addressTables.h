#pragma once
// The EEPROM address arithmetic of the two families as data. A field id
// becomes a layout position (the record's getLayoutPosition); the position
// becomes an entry of the record's eepromAddressTable (kEntryOfPosition); the
// family's row for the position says what is added to that entry. Each table
// keeps one line per line of the layout's definition.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "codes.h"
#include "qxmdbg/tStatus2.h"

namespace nQXSLD110::eeprom {

inline constexpr uint32_t kPositionCount = 49;  // positions 0 to 48
inline constexpr int32_t kNoEntry = -1;

struct tEntryRange {
  uint32_t firstPosition;
  uint32_t lastPosition;
  uint32_t firstEntry;
};

// Position -> entry; positions 9, 29, 35 and 36 have no entry.
inline constexpr tEntryRange kEntryRanges[] = {
    {0, 0, 1},    {1, 1, 2},    {2, 2, 3},    {3, 3, 4},    {4, 4, 5},    {5, 5, 6},
    {6, 6, 7},    {7, 7, 8},    {8, 8, 9},    {10, 10, 12}, {11, 28, 13},  // entry = position + 2
    {30, 30, 33}, {31, 31, 34}, {32, 32, 35}, {33, 33, 36}, {34, 34, 37}, {37, 37, 38},
    {38, 38, 39}, {39, 39, 40}, {40, 40, 41}, {41, 41, 44}, {42, 42, 45}, {43, 43, 46},
    {44, 44, 47}, {45, 45, 48}, {46, 46, 49}, {47, 47, 50}, {48, 48, 51},
};

constexpr std::array<int32_t, kPositionCount> expandEntries() {
  std::array<int32_t, kPositionCount> entries{};
  entries.fill(kNoEntry);
  for (const tEntryRange& r : kEntryRanges) {
    for (uint32_t p = r.firstPosition; p <= r.lastPosition; ++p)
      entries[p] = static_cast<int32_t>(r.firstEntry + (p - r.firstPosition));
  }
  return entries;
}
inline constexpr std::array<int32_t, kPositionCount> kEntryOfPosition = expandEntries();

// What a position adds to its entry.
enum class tAddend : uint8_t {
  none,
  acIndex48,         // 48 x the row's AC index
  row4,              // 4 x the row
  sharedRow4,        // 4 x the row whose constants the row shares
  resistanceRange4,  // 4 x (g + s) of the resistance mode and range, -4 when unmatched
};

enum tBase : bool { kEntryOnly = false, kAddSectionBase = true };

struct tRow {
  uint8_t positions[5];
  uint8_t entries[5];
  uint8_t count;
  tAddend addend;
  tBase base;
};

// One row of a family table: its positions, their entries (checked against
// kEntryOfPosition), what they add and whether the section base is added.
constexpr tRow row(std::initializer_list<uint8_t> positions, std::initializer_list<uint8_t> entries, tAddend addend,
                   tBase base) {
  tRow r{};
  r.count = static_cast<uint8_t>(positions.size());
  uint8_t n = 0;
  for (uint8_t p : positions) r.positions[n++] = p;
  n = 0;
  for (uint8_t e : entries) r.entries[n++] = e;
  r.addend = addend;
  r.base = base;
  return r;
}

using A = tAddend;

// V31x, layout versions 106 and 107.
inline constexpr tRow kV31xRows[] = {
    row({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, A::none, kAddSectionBase),
    row({6}, {7}, A::none, kEntryOnly),
    row({7, 8}, {8, 9}, A::none, kAddSectionBase),
    row({11}, {13}, A::acIndex48, kAddSectionBase),
    row({12}, {14}, A::row4, kAddSectionBase),
    row({13, 14, 15}, {15, 16, 17}, A::none, kAddSectionBase),
    row({26, 27, 28}, {28, 29, 30}, A::none, kAddSectionBase),
    row({30}, {33}, A::none, kAddSectionBase),
    row({31}, {34}, A::row4, kAddSectionBase),
    row({33}, {36}, A::row4, kAddSectionBase),
    row({34}, {37}, A::resistanceRange4, kAddSectionBase),
    row({38, 39, 40}, {39, 40, 41}, A::none, kAddSectionBase),
    row({41}, {44}, A::none, kAddSectionBase),
    row({43, 44}, {46, 47}, A::none, kAddSectionBase),
    row({46, 47}, {49, 50}, A::none, kAddSectionBase),
};

// V22A, layout version 104; every row adds the section base.
inline constexpr tRow kV22ARows[] = {
    row({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, A::none, kAddSectionBase),
    row({12}, {14}, A::sharedRow4, kAddSectionBase),
    row({26, 27}, {28, 29}, A::none, kAddSectionBase),
    row({30}, {33}, A::none, kAddSectionBase),
    row({31, 32}, {34, 35}, A::sharedRow4, kAddSectionBase),
    row({37}, {38}, A::none, kAddSectionBase),
    row({41}, {44}, A::none, kAddSectionBase),
    row({43, 44, 45}, {46, 47, 48}, A::none, kAddSectionBase),
};

// A position's rule: whether the family knows it, what it adds, the base.
struct tPositionRule {
  bool known;
  tAddend addend;
  tBase base;
};

template <size_t N>
constexpr std::array<tPositionRule, kPositionCount> rulesOf(const tRow (&rows)[N]) {
  std::array<tPositionRule, kPositionCount> rules{};
  for (const tRow& r : rows) {
    for (uint8_t n = 0; n < r.count; ++n) rules[r.positions[n]] = {true, r.addend, r.base};
  }
  return rules;
}

template <size_t N>
constexpr bool entriesMatch(const tRow (&rows)[N]) {
  for (const tRow& r : rows) {
    for (uint8_t n = 0; n < r.count; ++n) {
      if (kEntryOfPosition[r.positions[n]] != r.entries[n]) return false;
    }
  }
  return true;
}
static_assert(entriesMatch(kV31xRows), "V31x rows name entries other than the position map");
static_assert(entriesMatch(kV22ARows), "V22A rows name entries other than the position map");

inline constexpr std::array<tPositionRule, kPositionCount> kV31xRules = rulesOf(kV31xRows);
inline constexpr std::array<tPositionRule, kPositionCount> kV22ARules = rulesOf(kV22ARows);

// V31C's indexed L/C fields at layout version 108: positions 16 to 25, entry
// position + 2, plus 4 x word E of the row; positions 20 and 21 also add
// 12 x word D.
inline constexpr uint32_t kLCFirstPosition = 16;
inline constexpr uint32_t kLCLastPosition = 25;
inline constexpr uint32_t kLCWordDPositions[] = {20, 21};

}  // namespace nQXSLD110::eeprom

namespace nQXSLD110::eeprom {

inline constexpr uint32_t kAbsentAddress = 0xFFFFFFFF;

// The address-table value of a position's entry; false when the position has
// no entry or the model's table holds none there.
inline bool entryValue(const uint32_t* addressTable, int32_t position, uint32_t& value) noexcept {
  if (position < 0 || position >= static_cast<int32_t>(kPositionCount)) return false;
  const int32_t entry = kEntryOfPosition[static_cast<size_t>(position)];
  if (entry == kNoEntry || addressTable[entry] == kAbsentAddress) return false;
  value = addressTable[entry];
  return true;
}

// Sums wrap modulo 65536.
inline uint16_t wrapAddress(int64_t sum) noexcept { return static_cast<uint16_t>(static_cast<uint64_t>(sum) & 0xFFFF); }

// The answer of both controllers for a field their layout does not have:
// kEEPROMFieldNotSupported at the controller's line, and offset 0.
inline uint16_t refuseField(const qxrt::tUnitStatus& controller, nQXMDBG100::tStatus2& status, int32_t line) noexcept {
  controller(status, kEEPROMFieldNotSupported, line);
  return 0;
}

}  // namespace nQXSLD110::eeprom
