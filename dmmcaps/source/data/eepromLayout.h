/*
 * Expands a compact table of position ranges into one flat array of ids for a family. layoutOf
 * walks the lines in order, picks the family's column, and either repeats its single id over the
 * range or spreads one id per position. While doing so it checks that the lines follow each other
 * without gap or overlap and end exactly at kLayoutUsed.
 */
#pragma once
// The EEPROM calibration layout descriptor: per position the id of a section
// or field, with the four families side by side. Positions 49 to 55 hold 0;
// -1 (all bits) marks a position that the family does not have.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "build/tableBuilders.h"
#include "data/family.h"

namespace nQXDMMCAPS000::data {

inline constexpr size_t kLayoutSize = 56;
// Number of positions the lines must cover, 0 to 48; adding a line means raising this too.
inline constexpr size_t kLayoutUsed = 49;

// One family's ids for positions first to last: one id each, or one id for all.
struct tLayoutColumn {
  // Ten is the width of the longest line, 16 to 25, where V31C lists an id for each position.
  int64_t ids[10] = {};
  int32_t count = 0;
  // Not explicit, so that a bare {12} in the table converts to a column.
  constexpr tLayoutColumn(std::initializer_list<int64_t> values) {
    // Checked before copying, since an eleventh id would be written past the array.
    if (values.size() > 10) build::tooManyCellsInOneLine();
    for (int64_t v : values) ids[count++] = v;
  }
};

struct tLayoutLine {
  int32_t first;
  int32_t last;
  tLayoutColumn columns[kFamilyCount];
};

// clang-format off
inline constexpr tLayoutLine kLayoutLines[] = {
//  position  V22A    V31A    V31B    V31C
  {0,  0,     {{8},   {12},   {12},   {12}}},
  {1,  1,     {{19},  {24},   {24},   {24}}},
  {2,  2,     {{13},  {18},   {18},   {18}}},
  {3,  3,     {{12},  {17},   {17},   {17}}},
  {4,  4,     {{14},  {19},   {19},   {19}}},
  {5,  5,     {{-1},  {2000}, {2000}, {2000}}},
  {6,  6,     {{-1},  {2001}, {2001}, {2001}}},
  {7,  7,     {{-1},  {28},   {28},   {37}}},
  {8,  8,     {{-1},  {29},   {29},   {38}}},
  {9,  9,     {{-1},  {5},    {5},    {-1}}},
  {10, 10,    {{0},   {0},    {0},    {0}}},
  {11, 11,    {{-1},  {25},   {25},   {25}}},
  {12, 12,    {{2},   {2},    {2},    {2}}},
  {13, 13,    {{-1},  {-1},   {32},   {-1}}},
  {14, 14,    {{-1},  {-1},   {31},   {-1}}},
  {15, 15,    {{-1},  {27},   {27},   {27}}},
  {16, 25,    {{-1},  {-1},   {-1},   {33, 34, 31, 32, 35, 36, 26, 28, 29, 30}}},
  {26, 26,    {{9},   {13},   {13},   {13}}},
  {27, 27,    {{10},  {14},   {14},   {14}}},
  {28, 28,    {{-1},  {11},   {11},   {11}}},
  {29, 29,    {{6},   {6},    {6},    {6}}},
  {30, 30,    {{17},  {22},   {22},   {22}}},
  {31, 31,    {{3},   {3},    {3},    {3}}},
  {32, 32,    {{4},   {-1},   {-1},   {-1}}},
  {33, 33,    {{-1},  {4},    {4},    {4}}},
  {34, 34,    {{-1},  {30},   {30},   {39}}},
  {35, 35,    {{-1},  {-1},   {-1},   {5}}},
  {36, 36,    {{20},  {-1},   {-1},   {-1}}},
  {37, 37,    {{5},   {-1},   {-1},   {-1}}},
  {38, 38,    {{-1},  {15},   {15},   {15}}},
  {39, 39,    {{-1},  {9},    {9},    {9}}},
  {40, 40,    {{-1},  {10},   {10},   {10}}},
  {41, 41,    {{11},  {16},   {16},   {16}}},
  {42, 42,    {{1},   {1},    {1},    {1}}},
  {43, 43,    {{18},  {23},   {23},   {23}}},
  {44, 44,    {{16},  {21},   {21},   {21}}},
  {45, 45,    {{7},   {-1},   {-1},   {-1}}},
  {46, 46,    {{-1},  {7},    {7},    {7}}},
  {47, 47,    {{-1},  {8},    {8},    {8}}},
  {48, 48,    {{15},  {20},   {20},   {20}}},
};
// clang-format on

constexpr std::array<uint32_t, kLayoutSize> layoutOf(tFamily family) {
  // Zero-initialised, which is what leaves the positions from kLayoutUsed on at 0. A 0 does not by
  // itself mean unused: position 10 holds id 0 in every family.
  std::array<uint32_t, kLayoutSize> out{};
  int32_t next = 0;
  for (const tLayoutLine& line : kLayoutLines) {
    // next is the first position not yet filled, so a line that skips, repeats or reverses
    // positions is caught here.
    if (line.first != next || line.last < line.first) build::linesNotContiguous();
    const tLayoutColumn& column = line.columns[columnOf(family)];
    const int32_t n = line.last - line.first + 1;
    // Any count between 1 and the range length would leave some positions without an id of their
    // own.
    if (column.count != 1 && column.count != n) build::lineCellCountDiffersFromItsRows();
    for (int32_t p = line.first; p <= line.last; ++p)
      out[p] = static_cast<uint32_t>(column.count == 1 ? column.ids[0] : column.ids[p - line.first]);
    next = line.last + 1;
  }
  // The check inside the loop cannot notice lines missing at the end, so the final position is
  // compared here.
  if (static_cast<size_t>(next) != kLayoutUsed) build::linesNotContiguous();
  return out;
}

}  // namespace nQXDMMCAPS000::data
