#include "settingsRestorePoint.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "driverCommon/iviTypedCalls.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxivi/engine.h"
#include "qxrt/memory.h"

namespace qxdmmPAL {

namespace {

// What the session's measurement keeps for itself. A failed configure's
// writes set the dirty flags; they stay set, so the engine programs the
// put-back configuration again rather than trusting what it programmed.
constexpr ViAttr kMeasurementBookkeeping[] = {
    QXDMM_ATTR_SESSION_STATE,
    QXDMM_ATTR_PREVIOUS_SESSION_STATE,
    QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY,
    QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
    QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
    QXDMM_ATTR_SCANLIST_DIRTY,
    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY,
    QXDMM_ATTR_CHANGE_SIM_DATA,
    QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
    QXDMM_ATTR_VALUES_PER_POINT,
};

// Passes that may write before the settings must be at rest: a write-back's
// callback may change a setting written back before it, which the next pass
// writes again.
constexpr int kWritingPasses = 4;

bool isErrorInformation(ViAttr id) {
  return id == IVI_ATTR_PRIMARY_ERROR || id == IVI_ATTR_SECONDARY_ERROR || id == IVI_ATTR_ERROR_ELABORATION;
}

bool isBookkeeping(ViAttr id) {
  return std::find(std::begin(kMeasurementBookkeeping), std::end(kMeasurementBookkeeping), id) !=
         std::end(kMeasurementBookkeeping);
}

bool isKeptType(ViInt32 type, ViInt32 flags) {
  switch (type) {
    case IVI_VAL_INT32:
    case IVI_VAL_INT64:
    case IVI_VAL_REAL64:
    case IVI_VAL_SESSION:
    case IVI_VAL_BOOLEAN:
      return true;
    case IVI_VAL_STRING:
      return (flags & IVI_VAL_NOT_USER_WRITABLE) == 0;
    default:
      return false;
  }
}

enum class tKept { kNot, kMark, kValueAndMark };

// Whether the attribute is a setting the point keeps, and its type. One
// with a read callback reads what others make of it (a trigger carrier reads
// the trigger type and terminal, which are kept): only its mark is kept.
tKept keptAs(ViSession vi, ViAttr id, ViInt32& type) {
  if (isErrorInformation(id) || isBookkeeping(id)) return tKept::kNot;
  ViInt32 flags = 0;
  if (Ivi_GetAttributeFlags(vi, id, &flags) < 0) return tKept::kNot;
  if ((flags & (IVI_VAL_NOT_SUPPORTED | IVI_VAL_NOT_READABLE | IVI_VAL_NOT_WRITABLE)) != 0) return tKept::kNot;
  if (Ivi_GetAttributeType(vi, id, &type) < 0) return tKept::kNot;
  ViAddr readCallback = nullptr;
  if (Ivi_GetAttrCallback(vi, id, IVI_VAL_READ_CALLBACK, &readCallback) < 0) return tKept::kNot;
  if (readCallback != nullptr) return type == IVI_VAL_STRING ? tKept::kNot : tKept::kMark;
  return isKeptType(type, flags) ? tKept::kValueAndMark : tKept::kNot;
}


}  // namespace

struct tSettingsRestorePoint::tSetting {
  ViAttr id;
  ViInt32 type;
  bool setByUser;
  // Only the mark is kept; the value is made from other settings.
  bool markOnly;
  // A text's place among the texts kept, and its room with the NUL.
  size_t textOffset;
  size_t textSize;
  union {
    ViInt32 int32;
    ViInt64 int64;
    ViReal64 real64;
    ViSession session;
    ViBoolean boolean;
  } value;
};

tSettingsRestorePoint::~tSettingsRestorePoint() { release(); }

void tSettingsRestorePoint::release() noexcept {
  memFree(_settings);
  memFree(_texts);
  _settings = nullptr;
  _texts = nullptr;
  _count = 0;
  _textBytes = 0;
  _readRoom = 0;
}

ViStatus tSettingsRestorePoint::readSetting(tSetting& setting) noexcept {
  const ViAttr id = setting.id;
  setting.setByUser = Ivi_AttributeWasSetByUser(_vi, "", id) == VI_TRUE;
  if (setting.markOnly) return VI_SUCCESS;
  ViStatus status = VI_SUCCESS;
  switch (setting.type) {
    case IVI_VAL_INT32:
      status = Ivi_GetAttributeViInt32(_vi, "", id, kOptionNone, &setting.value.int32);
      break;
    case IVI_VAL_INT64:
      status = Ivi_GetAttributeViInt64(_vi, "", id, kOptionNone, &setting.value.int64);
      break;
    case IVI_VAL_REAL64:
      status = Ivi_GetAttributeViReal64(_vi, "", id, kOptionNone, &setting.value.real64);
      break;
    case IVI_VAL_SESSION:
      status = Ivi_GetAttributeViSession(_vi, "", id, kOptionNone, &setting.value.session);
      break;
    case IVI_VAL_BOOLEAN:
      status = Ivi_GetAttributeViBoolean(_vi, "", id, kOptionNone, &setting.value.boolean);
      break;
    case IVI_VAL_STRING:
      // The session is locked: the text has the size just asked for.
      status = Ivi_GetAttributeViString(_vi, "", id, kOptionNone, static_cast<ViInt32>(setting.textSize),
                                        _texts + setting.textOffset);
      break;
    default:
      break;
  }
  return status < 0 ? status : VI_SUCCESS;
}

ViStatus tSettingsRestorePoint::take(ViSession vi) noexcept {
  release();
  _vi = vi;
  ViInt32 count = 0;
  ViStatus status = Ivi_GetNumAttributes(vi, &count);
  if (status < 0) return status;
  if (count <= 0) return VI_SUCCESS;
  _settings = static_cast<tSetting*>(memAllocate(static_cast<size_t>(count) * sizeof(tSetting)));
  if (_settings == nullptr) return kOutOfMemory;

  // The marks kept alone first: taking a mark away resets the attribute,
  // whose callback writes settings that are put back after it. Then the
  // settings, and the room their texts take.
  size_t longest = 0;
  for (tKept wanted : {tKept::kMark, tKept::kValueAndMark}) {
    for (ViInt32 index = 1; index <= count; ++index) {
      ViAttr id = 0;
      ViInt32 type = 0;
      if (Ivi_GetNthAttribute(vi, index, &id) < 0 || keptAs(vi, id, type) != wanted) continue;
      tSetting& setting = _settings[_count++];
      setting = {id, type, false, wanted == tKept::kMark, 0, 0, {}};
      if (type != IVI_VAL_STRING) continue;
      const ViStatus needed = Ivi_GetAttributeViString(vi, "", id, kOptionNone, 0, nullptr);
      setting.textOffset = _textBytes;
      setting.textSize = needed > 0 ? static_cast<size_t>(needed) : 1;
      _textBytes += setting.textSize;
      longest = std::max(longest, setting.textSize);
    }
  }
  // Behind the texts, room to read one back: a byte more than the longest,
  // so that a longer one does not fit and reads as another.
  _readRoom = longest + 1;
  _texts = static_cast<char*>(memAllocate(_textBytes + _readRoom));
  if (_texts == nullptr) {
    release();
    return kOutOfMemory;
  }
  for (size_t i = 0; i < _count; ++i) {
    status = readSetting(_settings[i]);
    if (status < 0) {
      release();
      return status;
    }
  }
  return VI_SUCCESS;
}

bool tSettingsRestorePoint::differs(const tSetting& setting) noexcept {
  if ((Ivi_AttributeWasSetByUser(_vi, "", setting.id) == VI_TRUE) != setting.setByUser) return true;
  if (setting.markOnly) return false;
  const ViAttr id = setting.id;
  switch (setting.type) {
    case IVI_VAL_INT32: {
      ViInt32 now = 0;
      return Ivi_GetAttributeViInt32(_vi, "", id, kOptionNone, &now) < 0 || now != setting.value.int32;
    }
    case IVI_VAL_INT64: {
      ViInt64 now = 0;
      return Ivi_GetAttributeViInt64(_vi, "", id, kOptionNone, &now) < 0 || now != setting.value.int64;
    }
    case IVI_VAL_REAL64: {
      ViReal64 now = 0;
      // Bit for bit: a NaN kept is held when it is still there.
      return Ivi_GetAttributeViReal64(_vi, "", id, kOptionNone, &now) < 0 ||
             std::bit_cast<uint64_t>(now) != std::bit_cast<uint64_t>(setting.value.real64);
    }
    case IVI_VAL_SESSION: {
      ViSession now = 0;
      return Ivi_GetAttributeViSession(_vi, "", id, kOptionNone, &now) < 0 || now != setting.value.session;
    }
    case IVI_VAL_BOOLEAN: {
      ViBoolean now = 0;
      return Ivi_GetAttributeViBoolean(_vi, "", id, kOptionNone, &now) < 0 || now != setting.value.boolean;
    }
    case IVI_VAL_STRING: {
      char* now = _texts + _textBytes;
      // A text that does not fit returns the size it needs.
      return Ivi_GetAttributeViString(_vi, "", id, kOptionNone, static_cast<ViInt32>(_readRoom), now) != VI_SUCCESS ||
             std::strcmp(now, _texts + setting.textOffset) != 0;
    }
    default:
      return false;
  }
}

ViStatus tSettingsRestorePoint::writeBack(const tSetting& setting) noexcept {
  // Only a reset takes a mark away; it leaves the default, which may be the
  // value kept.
  if (!setting.setByUser && Ivi_AttributeWasSetByUser(_vi, "", setting.id) == VI_TRUE) {
    const ViStatus reset = Ivi_ResetAttribute(_vi, "", setting.id);
    if (reset < 0 || !differs(setting)) return reset;
  }
  if (setting.markOnly) return setting.setByUser ? markAsSetByUser(setting) : VI_SUCCESS;
  const ViInt32 flags = setting.setByUser ? kOptionNone : kOptionDontMarkAsSetByUser;
  switch (setting.type) {
    case IVI_VAL_INT32:
      return Ivi_SetAttributeViInt32(_vi, "", setting.id, flags, setting.value.int32);
    case IVI_VAL_INT64:
      return Ivi_SetAttributeViInt64(_vi, "", setting.id, flags, setting.value.int64);
    case IVI_VAL_REAL64:
      return Ivi_SetAttributeViReal64(_vi, "", setting.id, flags, setting.value.real64);
    case IVI_VAL_SESSION:
      return Ivi_SetAttributeViSession(_vi, "", setting.id, flags, setting.value.session);
    case IVI_VAL_BOOLEAN:
      return Ivi_SetAttributeViBoolean(_vi, "", setting.id, flags, setting.value.boolean);
    case IVI_VAL_STRING:
      return Ivi_SetAttributeViString(_vi, "", setting.id, flags, _texts + setting.textOffset);
    default:
      return VI_SUCCESS;
  }
}

// Writes the value it reads now, which marks it.
ViStatus tSettingsRestorePoint::markAsSetByUser(const tSetting& setting) noexcept {
  ViStatus status = VI_SUCCESS;
  nQXDMM220::visitIviValueType(setting.type, [&](auto type) {
    using T = typename decltype(type)::type;
    using tCalls = nQXDMM220::tIviTypedCalls<T>;
    if constexpr (!std::is_same_v<T, ViConstString>) {
      T now{};
      status = tCalls::get(_vi, "", setting.id, kOptionNone, &now);
      if (status >= 0) status = tCalls::set(_vi, "", setting.id, kOptionNone, now);
    }
  });
  return status;
}

ViStatus tSettingsRestorePoint::putBack() noexcept {
  ViStatus refused = VI_SUCCESS;
  for (int pass = 0; pass < kWritingPasses && _settings != nullptr; ++pass) {
    bool wrote = false;
    refused = VI_SUCCESS;
    for (size_t i = 0; i < _count; ++i) {
      if (!differs(_settings[i])) continue;
      // A write-back the session refuses now may be taken once another
      // setting is back (a range under the function it belongs to).
      const ViStatus status = writeBack(_settings[i]);
      if (status < 0) refused = status;
      wrote = true;
    }
    if (!wrote) {
      release();
      return VI_SUCCESS;
    }
  }
  // What still reads otherwise after the last pass could not be put back.
  bool atRest = true;
  for (size_t i = 0; i < _count && atRest; ++i) atRest = !differs(_settings[i]);
  release();
  if (atRest) return VI_SUCCESS;
  return refused < 0 ? refused : kInternalDriverError;
}

}  // namespace qxdmmPAL
