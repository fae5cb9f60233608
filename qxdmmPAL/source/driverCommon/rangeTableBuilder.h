#pragma once
// Compile-time builders of IVI range tables, so that a table is written one
// source line per line of its definition and runs are expanded by a helper.
//
//   QX_RANGE_TABLE(kAutoZero, IVI_VAL_DISCRETE, value(-1, -1), value(0, 0), value(1, 3), value(2, 1));
//
// defines the rows (with the end row) and the table object.

#include <array>
#include <cstddef>
#include <cstdint>

#include "driverCommon/qxdmmValues.h"
#include "qxivi/valueTables.h"

namespace nQXDMM220::tables {

using tEntry = IviRangeTableEntry;
template <size_t N>
using tEntries = std::array<tEntry, N>;

// A discrete value.
constexpr tEntries<1> value(double v, ViInt32 cmd = 0, const char* text = "") { return {{{v, 0.0, 0.0, text, cmd}}}; }
// A ranged interval.
constexpr tEntries<1> span(double min, double max, ViInt32 cmd = 0, const char* text = "") {
  return {{{min, max, 0.0, text, cmd}}};
}
// A coerced interval.
constexpr tEntries<1> coerced(double min, double max, double to, ViInt32 cmd, const char* text = "") {
  return {{{min, max, to, text, cmd}}};
}

// Discrete values First to Last with the command values FirstCmd onwards.
template <ViInt32 First, ViInt32 Last, ViInt32 FirstCmd = First>
constexpr tEntries<Last - First + 1> run() {
  static_assert(Last >= First);
  tEntries<Last - First + 1> out{};
  for (ViInt32 v = First; v <= Last; ++v) {
    out[static_cast<size_t>(v - First)] = value(v, FirstCmd + (v - First))[0];
  }
  return out;
}

// The automatic range settings of a coerced range table: -1 (auto), -2 (off)
// and -3 (once), each coerced to itself with its own command value and an
// empty text.
constexpr tEntries<3> autoRanges(ViInt32 autoCmd, ViInt32 offCmd, ViInt32 onceCmd) {
  return {{coerced(qxdmm::kAutoRangeOn, qxdmm::kAutoRangeOn, qxdmm::kAutoRangeOn, autoCmd)[0],
           coerced(qxdmm::kAutoRangeOff, qxdmm::kAutoRangeOff, qxdmm::kAutoRangeOff, offCmd)[0],
           coerced(qxdmm::kAutoRangeOnce, qxdmm::kAutoRangeOnce, qxdmm::kAutoRangeOnce, onceCmd)[0]}};
}
// The same with three consecutive command values from `firstCmd`.
constexpr tEntries<3> autoRanges(ViInt32 firstCmd) { return autoRanges(firstCmd, firstCmd + 1, firstCmd + 2); }

// Coerced ranges up to each maximum, every one starting where the previous
// ended (the first at 0), all with the same command text.
struct tStep {
  double max;
  ViInt32 cmd;
};
template <size_t N>
constexpr tEntries<N> upTo(const char* text, const tStep (&steps)[N]) {
  tEntries<N> out{};
  double min = 0.0;
  for (size_t i = 0; i < N; ++i) {
    out[i] = coerced(min, steps[i].max, steps[i].max, steps[i].cmd, text)[0];
    min = steps[i].max;
  }
  return out;
}

// The parts in order: rows that several tables share.
template <size_t... N>
constexpr tEntries<(N + ...)> rows(const tEntries<N>&... parts) {
  tEntries<(N + ...)> out{};
  size_t at = 0;
  (([&] {
     for (const tEntry& e : parts) out[at++] = e;
   }()),
   ...);
  return out;
}

// The parts in order, followed by the end row.
template <size_t... N>
constexpr tEntries<(N + ... + 1)> table(const tEntries<N>&... parts) {
  return rows(parts..., tEntries<1>{{IVI_RANGE_TABLE_LAST_ENTRY}});
}

constexpr ViBoolean hasLimits(ViInt32 kind) { return kind == IVI_VAL_DISCRETE ? VI_FALSE : VI_TRUE; }

// Rows before the end row.
template <size_t N>
constexpr size_t rowCount(const tEntries<N>&) {
  return N - 1;
}

}  // namespace nQXDMM220::tables

// A table defined in a header that several units and both family drivers
// include: one object per library.
#define QX_SHARED_RANGE_TABLE(name, kind, ...)                                                          \
  inline constexpr auto name##Rows = ::nQXDMM220::tables::table(__VA_ARGS__);                                \
  inline constinit IviRangeTable name = {kind, ::nQXDMM220::tables::hasLimits(kind),                         \
                                         ::nQXDMM220::tables::hasLimits(kind), name##Rows.data()}

// A table whose has-minimum and has-maximum marks are given.
#define QX_RANGE_TABLE_LIMITS(name, kind, hasMin, hasMax, ...)                 \
  constexpr auto name##Rows = ::nQXDMM220::tables::table(__VA_ARGS__); \
  constinit IviRangeTable name = {kind, hasMin, hasMax, name##Rows.data()}

#define QX_RANGE_TABLE(name, kind, ...)                                                                        \
  constexpr auto name##Rows = ::nQXDMM220::tables::table(__VA_ARGS__);                                            \
  constinit IviRangeTable name = {kind, ::nQXDMM220::tables::hasLimits(kind), ::nQXDMM220::tables::hasLimits(kind), \
                                  name##Rows.data()}
