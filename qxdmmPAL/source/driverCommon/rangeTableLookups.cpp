// Command values of attributes with range tables: the device code of the
// entry that holds the attribute's current value. Both family drivers carry
// this unit; their statuses name the driver's own source
// "source/<component>/<component>".
#include <cstdio>
#include <cstring>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/rangeTableLookups.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

// The lookups report as "source/<component>/<component>", a name that
// differs between the library copies; written while the library loads.
char gUnitFile[64] = {};
// The variable exists only so that its initializer runs snprintf at load time. Before that the
// buffer is all zeros and reads as an empty name; a name longer than 63 characters is cut to fit.
[[maybe_unused]] const int gUnitFileWritten =
    std::snprintf(gUnitFile, sizeof gUnitFile, "source/%s/%s", qxrt::kComponent, qxrt::kComponent);

// Holds the address of the static buffer, which outlives every status that refers to it.
qxrt::tUnitStatus unit() noexcept { return {gUnitFile}; }

}  // namespace

// Reads the attribute, then its range table, then the entry for the value, stopping at the first
// fatal status. For the table kAutoZero shown in rangeTableBuilder.h, a current value of 1 matches
// value(1, 3) and gives command value 3. The null arguments drop the entry fields not wanted here.
void getViInt32AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                            ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViInt32 value = 0;
  unit()(status, Ivi_GetAttributeViInt32(vi, channelName, attributeId, 0, &value), 36);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  unit()(status, Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), 39);
  if (status.isFatal()) return;
  unit()(status, Ivi_GetViInt32EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, cmdString, cmdValue),
         41);
}

// The same three steps for a real attribute, whose entry is usually an interval: with a coerced
// row from 1.0 to 10.0 and command value 6, a current value of 3.0 gives 6.
void getViReal64AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                             ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViReal64 value = 0.0;
  unit()(status, Ivi_GetAttributeViReal64(vi, channelName, attributeId, 0, &value), 49);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  unit()(status, Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), 52);
  if (status.isFatal()) return;
  unit()(status, Ivi_GetViReal64EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, cmdString, cmdValue),
         54);
}

// The reverse lookup yields the row's coerced value, not the value once written: command value 6
// of a coerced row from 1.0 to 10.0 gives back 10.0, even if 3.0 was set. Rows built by value()
// and span() store 0.0 in that field, so use this with coerced tables.
void getViReal64FromCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 cmdValue,
                             ViReal64* value, ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  unit()(status, Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), 62);
  if (status.isFatal()) return;
  ViReal64 coerced = 0.0;
  unit()(status, Ivi_GetViReal64EntryFromCmdValue(cmdValue, table, nullptr, nullptr, &coerced, nullptr, cmdString), 65);
  // The result goes through a local, so the caller's value stays as it was after a failure.
  if (status.isNotFatal()) *value = coerced;
}

// Looks up a value the caller supplies, without reading the attribute's current one; the session
// is asked only for the table.
void lookupViReal64CmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                            ViConstString* cmdString, nQXMDBG100::tStatus2& status, ViReal64 value) noexcept {
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  unit()(status, Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), 73);
  if (status.isFatal()) return;
  unit()(status, Ivi_GetViReal64EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, cmdString, cmdValue),
         75);
}

// A fatal status counts as the end, so a loop over rows stops on an error. A null entry does not,
// so the caller has to test for it separately.
bool isRangeTableEnd(const IviRangeTableEntry* entry, const nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return true;
  if (entry == nullptr) return false;
  // A real row can have zeros in all four numbers, as value(0, 0) does, so the text has to match
  // too; it is tested for null before strcmp reads it.
  return entry->discreteOrMinValue == 0.0 && entry->maxValue == 0.0 && entry->coercedValue == 0.0 &&
         entry->cmdValue == 0 && entry->cmdString != nullptr &&
         std::strcmp(entry->cmdString, IVI_RANGE_TABLE_END_STRING) == 0;
}

void getFunctionCmdValue(ViSession vi, ViConstString channelName, ViInt32* cmdValue,
                         nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViInt32 function = 0;
  unit()(status, Ivi_GetAttributeViInt32(vi, channelName, QXDMM_ATTR_FUNCTION, 0, &function), 88);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  unit()(status, Ivi_GetAttrRangeTable(vi, channelName, QXDMM_ATTR_FUNCTION, &table), 91);
  if (status.isFatal()) return;
  // The result is kept out of status for now, because a miss in this table may still be answered
  // by another one.
  ViStatus found = Ivi_GetViInt32EntryFromValue(function, table, nullptr, nullptr, nullptr, nullptr, nullptr, cmdValue);
  // The tables of both modes; a family without the waveform mode has one.
  constexpr ViAttr kModeTables[] = {QXDMM_ATTR_FUNCTION_SCALER, QXDMM_ATTR_FUNCTION_WAVEFORM};
  // Only a miss leads to another table; success or a different error ends the search. If the
  // attribute's own table is the scaler one, that holder is skipped as already searched and the
  // waveform table is tried next.
  for (ViAttr holder : kModeTables) {
    if (found != IVI_ERROR_INVALID_VALUE) break;
    ViAddr other = nullptr;
    // A holder that cannot be read or is null is passed over without reporting its error, so a
    // family with one table keeps the first result.
    if (Ivi_GetAttributeViAddr(vi, channelName, holder, 0, &other) < 0 || other == nullptr || other == table) continue;
    found = Ivi_GetViInt32EntryFromValue(function, static_cast<IviRangeTablePtr>(other), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, cmdValue);
  }
  // Reports the last lookup, so a function found in no table ends as IVI_ERROR_INVALID_VALUE.
  unit()(status, found, 103);
}

}  // namespace nQXDMM220
