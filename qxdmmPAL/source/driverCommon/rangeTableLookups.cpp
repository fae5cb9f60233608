// Command values of attributes with range tables: the device code of the
// entry that holds the attribute's current value. Both family drivers carry
// this unit; their statuses name the driver's own source
// "source/<component>/<component>".
#include <cstdio>

#include "driverCommon/rangeTableLookups.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"
#include "qxrt/component.h"

namespace nQXDMM220 {

namespace {

const char* sourceFile() noexcept {
  static char file[64] = {};
  static const bool made = [] {
    std::snprintf(file, sizeof file, "source/%s/%s", qxrt::kComponent, qxrt::kComponent);
    return true;
  }();
  (void)made;
  return file;
}

void fold(ViStatus result, int line, nQXMDBG100::tStatus2& status) noexcept {
  status.setCode(result, qxrt::kComponent, sourceFile(), line);
}

}  // namespace

void getViInt32AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                            ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViInt32 value = 0;
  fold(Ivi_GetAttributeViInt32(vi, channelName, attributeId, 0, &value), __LINE__, status);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  fold(Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), __LINE__, status);
  if (status.isFatal()) return;
  fold(Ivi_GetViInt32EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, cmdString, cmdValue), __LINE__,
       status);
}

void getViReal64AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                             ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViReal64 value = 0.0;
  fold(Ivi_GetAttributeViReal64(vi, channelName, attributeId, 0, &value), __LINE__, status);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  fold(Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), __LINE__, status);
  if (status.isFatal()) return;
  fold(Ivi_GetViReal64EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, cmdString, cmdValue), __LINE__,
       status);
}

void getViReal64FromCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 cmdValue,
                             ViReal64* value, ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  fold(Ivi_GetAttrRangeTable(vi, channelName, attributeId, &table), __LINE__, status);
  if (status.isFatal()) return;
  ViReal64 coerced = 0.0;
  fold(Ivi_GetViReal64EntryFromCmdValue(cmdValue, table, nullptr, nullptr, &coerced, nullptr, cmdString), __LINE__,
       status);
  if (status.isNotFatal()) *value = coerced;
}

}  // namespace nQXDMM220
