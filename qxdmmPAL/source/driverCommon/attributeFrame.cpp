/*
 * Turns the constant descriptions of an attribute set into calls on the IVI engine. A callback
 * entry carries a shape, from which its engine kind and its untyped address are derived; the step
 * runner passes both to the engine when a step installs a callback. The row lookup is a plain
 * search by id.
 */
#include "driverCommon/attributeFrame.h"

#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

ViInt32 tCallbackInstall::kind() const noexcept {
  switch (shape) {
    case tShape::kCheckInt32:
    case tShape::kCheckReal64:
    case tShape::kCheckString:
      return IVI_VAL_CHECK_CALLBACK;
    case tShape::kCoerceInt32:
    case tShape::kCoerceReal64:
      return IVI_VAL_COERCE_CALLBACK;
    case tShape::kReadReal64:
      return IVI_VAL_READ_CALLBACK;
    case tShape::kRangeTable:
      return IVI_VAL_RANGE_TABLE_CALLBACK;
  }
  return -1;
}

// The shape must name the union member that was filled in, since reading another one is undefined;
// the builder functions in the header set the two together.
ViAddr tCallbackInstall::address() const noexcept {
  switch (shape) {
    case tShape::kCheckInt32:
      return reinterpret_cast<ViAddr>(callback.checkInt32);
    case tShape::kCheckReal64:
      return reinterpret_cast<ViAddr>(callback.checkReal64);
    case tShape::kCheckString:
      return reinterpret_cast<ViAddr>(callback.checkString);
    case tShape::kCoerceInt32:
      return reinterpret_cast<ViAddr>(callback.coerceInt32);
    case tShape::kCoerceReal64:
      return reinterpret_cast<ViAddr>(callback.coerceReal64);
    case tShape::kReadReal64:
      return reinterpret_cast<ViAddr>(callback.readReal64);
    case tShape::kRangeTable:
      return reinterpret_cast<ViAddr>(callback.rangeTable);
  }
  return nullptr;
}

const tAttributeRow* findRow(const tAttributeSet& set, ViAttr id) noexcept {
  for (const tAttributeRow& row : set.rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Nothing is rolled back on a failure: the steps before it stay in effect and those after it are
// not run.
ViStatus runTableSteps(ViSession session, std::span<const tTableStep> steps) noexcept {
  tIviResult result;
  for (const tTableStep& step : steps) {
    ViStatus r = VI_SUCCESS;
    switch (step.action) {
      case tTableStep::tAction::kInstall:
        r = Ivi_SetStoredRangeTablePtr(session, step.attribute, step.table);
        break;
      // Only the pointer is handed over, under the empty channel name and without marking the
      // attribute as set by the user.
      case tTableStep::tAction::kStoreAddress:
        r = Ivi_SetAttributeViAddr(session, "", step.attribute, kOptionDontMarkAsSetByUser, step.table);
        break;
      case tTableStep::tAction::kCallback:
        r = Ivi_SetAttrCallback(session, step.attribute, step.callback.kind(), step.callback.address());
        break;
    }
    if (!result.take(r)) return result.code();
  }
  return result.code();
}

}  // namespace nQXDMM220
