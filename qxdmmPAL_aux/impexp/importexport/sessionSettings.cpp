#include "impexp/importexport/sessionSettings.h"

#include <bit>
#include <cstring>
#include <string>
#include <variant>

#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kSettingsUnit[] = "impexp/importexport/SessionSettings";
constexpr char kChannel[] = "";
// The engine's own calls: they reach attributes a user may not read or
// write, and a set marks the attribute as set by the user unless told not to.
constexpr ViInt32 kEngineCall = 0;
constexpr int32_t kRaise = 0;
constexpr int32_t kNoThrow = 1;
// Passes that may write before the settings must be at rest: a write's
// callback may change another setting, which the next pass writes back.
constexpr int kWritingPasses = 3;

bool isErrorInformation(ViAttr id) {
  return id == IVI_ATTR_PRIMARY_ERROR || id == IVI_ATTR_SECONDARY_ERROR || id == IVI_ATTR_ERROR_ELABORATION;
}

// The attribute's value now, of the alternative of `type`; nothing for a
// pointer or a type outside the seven.
AttributeValue readValue(mwivi::IviWrapperInterface* wrapper, int32_t type, ViAttr id) {
  switch (type) {
    case kTypeViInt32: {
      int value = 0;
      wrapper->Ivi_GetAttributeViInt32(kChannel, id, kEngineCall, &value, kRaise);
      return value;
    }
    case kTypeViInt64: {
      long value = 0;
      wrapper->Ivi_GetAttributeViInt64(kChannel, id, kEngineCall, &value, kRaise);
      return value;
    }
    case kTypeViReal64: {
      double value = 0;
      wrapper->Ivi_GetAttributeViReal64(kChannel, id, kEngineCall, &value, kRaise);
      return value;
    }
    case kTypeViSession: {
      unsigned int value = 0;
      wrapper->Ivi_GetAttributeViSession(kChannel, id, kEngineCall, &value, kRaise);
      return value;
    }
    case kTypeViBoolean: {
      unsigned short value = 0;
      wrapper->Ivi_GetAttributeViBoolean(kChannel, id, kEngineCall, &value, kRaise);
      return value;
    }
    case kTypeViString: {
      const ViStatus size = wrapper->Ivi_GetAttributeViString(kChannel, id, kEngineCall, 0, nullptr, kRaise);
      std::string value(size > 1 ? static_cast<size_t>(size) : 1, '\0');
      wrapper->Ivi_GetAttributeViString(kChannel, id, kEngineCall, static_cast<ViInt32>(value.size()), value.data(),
                                        kRaise);
      value.resize(strnlen(value.data(), value.size()));
      return value;
    }
    default:
      return std::monostate();
  }
}

// Whether the attribute holds `kept` now; a read that fails counts as
// another value. Allocates nothing: a text is read into `text`, one
// character longer than any text kept.
bool holds(mwivi::IviWrapperInterface* wrapper, ViAttr id, const AttributeValue& kept, std::vector<char>& text) {
  return std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        T now{};
        ViStatus status = VI_SUCCESS;
        if constexpr (std::is_same_v<T, int>) {
          status = wrapper->Ivi_GetAttributeViInt32(kChannel, id, kEngineCall, &now, kNoThrow);
        } else if constexpr (std::is_same_v<T, long>) {
          status = wrapper->Ivi_GetAttributeViInt64(kChannel, id, kEngineCall, &now, kNoThrow);
        } else if constexpr (std::is_same_v<T, double>) {
          status = wrapper->Ivi_GetAttributeViReal64(kChannel, id, kEngineCall, &now, kNoThrow);
          // Bit for bit: a NaN kept is held when it is still there.
          return status >= 0 && std::bit_cast<uint64_t>(now) == std::bit_cast<uint64_t>(value);
        } else if constexpr (std::is_same_v<T, unsigned int>) {
          status = wrapper->Ivi_GetAttributeViSession(kChannel, id, kEngineCall, &now, kNoThrow);
        } else if constexpr (std::is_same_v<T, unsigned short>) {
          status = wrapper->Ivi_GetAttributeViBoolean(kChannel, id, kEngineCall, &now, kNoThrow);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // A longer text than the buffer holds returns the size it needs.
          status = wrapper->Ivi_GetAttributeViString(kChannel, id, kEngineCall, static_cast<ViInt32>(text.size()),
                                                     text.data(), kNoThrow);
          return status == VI_SUCCESS && value == text.data();
        } else {
          return true;
        }
        return status >= 0 && now == value;
      },
      kept);
}

// Names the attribute in a refusal of its write-back.
void describeRefusal(mwivi::IviWrapperInterface* wrapper, qxerr::Exception& refused, ViAttr id) noexcept {
  char name[256] = "";
  if (wrapper->Ivi_GetAttributeName(id, sizeof name, name, kNoThrow) < 0) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  tElaborationWriter items = initElaborationWithTranslator(atat::kTranslatorName, refused.status);
  addAttributeIdItem(items, id);
  if (name[0] != '\0') addUsageItem(items, kUsageAttributeName, name);
}
}  // namespace

void SessionSettings::readAll() {
  ViInt32 count = 0;
  _wrapper->Ivi_GetNumAttributes(&count, kRaise);
  _settings.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  size_t longest = 0;
  for (ViInt32 index = 1; index <= count; ++index) {
    ViAttr id = 0;
    _wrapper->Ivi_GetNthAttribute(index, &id, kRaise);
    if (isErrorInformation(id)) continue;
    ViInt32 flags = 0;
    _wrapper->Ivi_GetAttributeFlags(id, &flags, kRaise);
    if ((flags & (IVI_VAL_NOT_SUPPORTED | IVI_VAL_NOT_READABLE | IVI_VAL_NOT_WRITABLE)) != 0) continue;
    ViAddr readCallback = nullptr;
    _wrapper->Ivi_GetAttrCallback(id, IVI_VAL_READ_CALLBACK, &readCallback, kRaise);
    if (readCallback != nullptr) continue;
    ViInt32 type = 0;
    _wrapper->Ivi_GetAttributeType(id, &type, kRaise);
    // A text no user may write (the session's identity, driver setup and
    // versions) is made when the session opens and written by no
    // configuration; reading it back would cost memory a write-back after a
    // shortage may not find.
    if (type == kTypeViString && (flags & IVI_VAL_NOT_USER_WRITABLE) != 0) continue;
    AttributeValue value = readValue(_wrapper, type, id);
    if (std::holds_alternative<std::monostate>(value)) continue;
    if (const auto* text = std::get_if<std::string>(&value); text != nullptr && text->size() > longest) {
      longest = text->size();
    }
    const bool setByUser = _wrapper->Ivi_AttributeWasSetByUser(kChannel, id) == VI_TRUE;
    _settings.push_back(Setting{static_cast<int32_t>(id), std::move(value), setByUser});
  }
  _text.assign(longest + 2, '\0');
}

bool SessionSettings::differs(const Setting& setting) {
  const bool setByUser = _wrapper->Ivi_AttributeWasSetByUser(kChannel, setting.id) == VI_TRUE;
  return setByUser != setting.setByUser || !holds(_wrapper, setting.id, setting.value, _text);
}

void SessionSettings::writeBack(const Setting& setting) {
  try {
    // Only a reset takes the mark away; it leaves the default, which may be
    // the value kept.
    if (!setting.setByUser && _wrapper->Ivi_AttributeWasSetByUser(kChannel, setting.id) == VI_TRUE) {
      _wrapper->Ivi_ResetAttribute(kChannel, setting.id, kRaise);
      if (holds(_wrapper, setting.id, setting.value, _text)) return;
    }
    const ViInt32 flags = setting.setByUser ? kEngineCall : kEngineCall | IVI_VAL_DONT_MARK_AS_SET_BY_USER;
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, int>) {
            _wrapper->Ivi_SetAttributeViInt32(kChannel, setting.id, flags, value, kRaise);
          } else if constexpr (std::is_same_v<T, long>) {
            _wrapper->Ivi_SetAttributeViInt64(kChannel, setting.id, flags, value, kRaise);
          } else if constexpr (std::is_same_v<T, double>) {
            _wrapper->Ivi_SetAttributeViReal64(kChannel, setting.id, flags, value, kRaise);
          } else if constexpr (std::is_same_v<T, unsigned int>) {
            _wrapper->Ivi_SetAttributeViSession(kChannel, setting.id, flags, value, kRaise);
          } else if constexpr (std::is_same_v<T, unsigned short>) {
            _wrapper->Ivi_SetAttributeViBoolean(kChannel, setting.id, flags, value, kRaise);
          } else if constexpr (std::is_same_v<T, std::string>) {
            _wrapper->Ivi_SetAttributeViString(kChannel, setting.id, flags, value.c_str(), kRaise);
          }
        },
        setting.value);
  } catch (qxerr::Exception& refused) {
    describeRefusal(_wrapper, refused, static_cast<ViAttr>(setting.id));
    throw;
  }
}

void SessionSettings::settle() {
  for (int pass = 0; pass <= kWritingPasses; ++pass) {
    bool wrote = false;
    for (const Setting& setting : _settings) {
      if (!differs(setting)) continue;
      writeBack(setting);
      wrote = true;
    }
    if (!wrote) return;
  }
  raise(kErrSoftwareFault, {kSettingsUnit, 180}, [](tElaborationWriter& items) {
    addCommentItem(items, "The session's settings did not come to rest when they were written back.");
  });
}

}  // namespace impexp
