#pragma once
// Exports that only check their pointer arguments and forward to one slot
// of the family driver's table, in the export frame. Each export is one
// constexpr row: the slot and its null checks (the parameter and the words
// of its elaboration) in the order they are tested.
//
//   constexpr auto kGetCalCount = forwardTo(&qxdmmSublibFuncs::getCalCount,
//       {{parameters::qxdmmPAL_GetCalCount["count"], "Null address for Count"}});
//   return forward(vi, kGetCalCount, {count}, type, count);

#include <cstddef>
#include <initializer_list>

#include "exportFrame.h"

namespace qxdmmPAL {

struct tNullCheck {
  tParameter parameter;
  const char* text = nullptr;
};

inline constexpr size_t kMaxNullChecks = 5;

template <class Slot>
struct tForwardRow {
  Slot qxdmmSublibFuncs::*slot;
  tNullCheck checks[kMaxNullChecks];
  size_t checkCount;
};

template <class Slot>
constexpr tForwardRow<Slot> forwardTo(Slot qxdmmSublibFuncs::*slot, std::initializer_list<tNullCheck> checks = {}) {
  tForwardRow<Slot> row{slot, {}, checks.size()};
  size_t i = 0;
  for (const tNullCheck& check : checks) row.checks[i++] = check;
  return row;
}

// A non-null address, passed in place of a pointer whose check does not
// apply to this call.
inline constexpr char kNotChecked[] = "";

// The row's checks of `pointers` (one per check, in order) and the slot call
// with `arguments` after the session, in a frame the export opened and may
// have checked its own arguments in; warnings dropped.
template <class Slot, class... Args>
ViStatus forwardIn(tExportFrame& frame, const tForwardRow<Slot>& row, std::initializer_list<const void*> pointers,
                   Args... arguments) noexcept {
  size_t i = 0;
  for (const void* pointer : pointers) {
    if (i == row.checkCount || !frame.checkPointer(pointer, row.checks[i].parameter, row.checks[i].text)) break;
    ++i;
  }
  frame.call(row.slot, arguments...);
  return frame.finish();
}

// The same in a frame of its own.
template <class Slot, class... Args>
ViStatus forward(tExportSession vi, const tForwardRow<Slot>& row, std::initializer_list<const void*> pointers,
                 Args... arguments) noexcept {
  tExportFrame frame(vi);
  return forwardIn(frame, row, pointers, arguments...);
}

}  // namespace qxdmmPAL
