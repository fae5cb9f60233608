// The attribute store and the exports that administer attributes: creation,
// deletion, flags, enumeration, invalidation, callbacks.
#include "attributes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "changeRecord.h"
#include "frame.h"
#include "kinds.h"
#include "qxivi/testing.h"
#include "text.h"

namespace qxivi {
namespace {

// The instance a channel selects, without growing the attribute.
ViStatus selectInstance(Session& s, const Attribute& a, ViConstString channel, uint32_t& instance) {
  // A null channel and an empty one mean the same: no channel was named.
  bool none = channel == nullptr || channel[0] == '\0';
  // An attribute without a repeated capability has one instance, number 0, and refuses any channel
  // name.
  if (a.capability < 0) {
    if (!none) return IVI_ERROR_BAD_CHANNEL_NAME;
    instance = 0;
    return 0;
  }
  const Capability& cap = s.capabilities[static_cast<size_t>(a.capability)];
  size_t index = 0;
  if (none) {
    // Leaving the channel out works only where it is unambiguous, that is when the capability has
    // exactly one instance.
    if (cap.instances.size() != 1) return IVI_ERROR_BAD_CHANNEL_NAME;
  } else {
    // The name must match in full, including case. With instances Ch1 and Ch2, "Ch2" gives index
    // 1, which is also the position in the attribute's own instance vector.
    auto it = std::find(cap.instances.begin(), cap.instances.end(), std::string_view(channel));
    if (it == cap.instances.end()) return IVI_ERROR_BAD_CHANNEL_NAME;
    index = static_cast<size_t>(it - cap.instances.begin());
  }
  // An empty list means no restriction. The test also covers the single instance picked when no
  // channel was named.
  if (!a.allowedInstances.empty() &&
      std::find(a.allowedInstances.begin(), a.allowedInstances.end(), index) == a.allowedInstances.end()) {
    return IVI_ERROR_BAD_CHANNEL_NAME;
  }
  instance = static_cast<uint32_t>(index);
  return 0;
}

// Clears the instance's cached flag, recorded in `room` when it was set.
void clearCached(Attribute& a, uint32_t index, ChangeRoom& room) noexcept {
  // An instance that is not cached returns before using up an entry, which lets callers size the
  // room by counting cached flags. The function is noexcept, so the caller must have reserved
  // enough room beforehand.
  if (!a.instances[index].cached) return;
  // Recorded while the flag still has its old state.
  room.cached(a, index);
  a.instances[index].cached = false;
}

// The cached flags of `a` set now.
size_t cachedCount(const Attribute& a) {
  // Serves to size a ChangeRoom, so it has to be taken before the first flag is cleared.
  return static_cast<size_t>(
      std::count_if(a.instances.begin(), a.instances.end(), [](const Instance& i) { return i.cached; }));
}

// Never null: an attribute without a capability gets an empty text. Otherwise the pointer refers
// to the name held by the session's capability, and `instance` must be a valid index there.
ViConstString instanceName(Session& s, const Attribute& a, uint32_t instance) {
  if (a.capability < 0) return "";
  return s.capabilities[static_cast<size_t>(a.capability)].instances[instance].c_str();
}

}  // namespace

// Also finds attributes flagged as not supported, so that callbacks and invalidations can still be
// administered for them. The pointer stays owned by the session; on failure `out` is not changed.
ViStatus findAttribute(Session& s, ViAttr id, Attribute*& out) {
  auto it = s.attributes.find(id);
  if (it == s.attributes.end()) return IVI_ERROR_INVALID_ATTRIBUTE;
  out = it->second.get();
  return 0;
}

// For value access, where an unsupported attribute answers exactly like one that does not exist.
// Note that `out` is set in the unsupported case as well.
ViStatus findSupported(Session& s, ViAttr id, Attribute*& out) {
  ViStatus status = findAttribute(s, id, out);
  if (status != 0) return status;
  if (out->flags & IVI_VAL_NOT_SUPPORTED) return IVI_ERROR_INVALID_ATTRIBUTE;
  return 0;
}

// Turns a channel name into an instance index that is certain to exist in a.instances, plus the
// name to hand to callbacks.
ViStatus resolveInstance(Session& s, Attribute& a, ViConstString channel, uint32_t& instance,
                         ViConstString& canonical) {
  ViStatus status = selectInstance(s, a, channel, instance);
  if (status != 0) return status;
  // The capability may have more instances than the attribute has created so far. An attribute
  // without a capability has had its one instance since addAttribute and does not get here, so the
  // index of -1 is not used.
  if (a.instances.size() <= instance) {
    size_t count = s.capabilities[static_cast<size_t>(a.capability)].instances.size();
    // Grows to the capability's full count at once, each new instance starting with the default
    // value. Growing can move the elements, so references to instances must not be held across
    // this call.
    a.instances.resize(count, Instance{a.defaultValue});
  }
  canonical = instanceName(s, a, instance);
  return 0;
}

// The common entry to a value. The order decides which error is reported: unknown or unsupported
// attribute first, then a wrong type, then a bad channel. A `type` of 0 accepts any type.
ViStatus locate(Session& s, ViAttr id, ViInt32 type, ViConstString channel, Attribute*& a, uint32_t& instance,
                ViConstString& canonical) {
  ViStatus status = findSupported(s, id, a);
  if (status != 0) return status;
  if (type != 0 && a->type != type) return IVI_ERROR_TYPES_DO_NOT_MATCH;
  return resolveInstance(s, *a, channel, instance, canonical);
}

// IVI_VAL_NOT_WRITABLE binds all callers, while IVI_VAL_NOT_USER_WRITABLE binds only calls that
// carry the direct user flag. A driver's own write, without that flag, still passes the second.
ViStatus checkWritable(const Attribute& a, ViInt32 optionFlags) {
  if (a.flags & IVI_VAL_NOT_WRITABLE) return IVI_ERROR_ATTR_NOT_WRITABLE;
  if ((optionFlags & IVI_VAL_DIRECT_USER_CALL) && (a.flags & IVI_VAL_NOT_USER_WRITABLE)) {
    return IVI_ERROR_ATTR_NOT_WRITABLE;
  }
  return 0;
}

// The same two levels as for writing: one flag for all callers, one for direct user calls alone.
ViStatus checkReadable(const Attribute& a, ViInt32 optionFlags) {
  if (a.flags & IVI_VAL_NOT_READABLE) return IVI_ERROR_ATTR_NOT_READABLE;
  if ((optionFlags & IVI_VAL_DIRECT_USER_CALL) && (a.flags & IVI_VAL_NOT_USER_READABLE)) {
    return IVI_ERROR_ATTR_NOT_READABLE;
  }
  return 0;
}

// A stored 0 stands for the default and is translated only on use.
int precisionDigits(ViInt32 precision) {
  return precision == 0 ? IVI_VAL_DEFAULT_COMPARE_PRECISION : static_cast<int>(precision);
}

// 0 is valid because it selects the default; negative counts and counts above the maximum are not.
bool validPrecision(ViInt32 precision) { return precision >= 0 && precision <= IVI_VAL_MAX_COMPARE_PRECISION; }

// `index` is written only on success. An unknown capability name gives the same error as an
// unknown channel.
ViStatus findCapability(Session& s, ViConstString name, int& index) {
  if (name == nullptr) return IVI_ERROR_NULL_POINTER;
  for (size_t i = 0; i < s.capabilities.size(); ++i) {
    if (s.capabilities[i].name == name) {
      index = static_cast<int>(i);
      return 0;
    }
  }
  return IVI_ERROR_BAD_CHANNEL_NAME;
}

// The name, the id, the capability and the precision are tested before the session is changed, so
// a refused call adds nothing.
ViStatus addAttribute(Session& s, AttributeSpec spec) {
  if (spec.name == nullptr) return IVI_ERROR_NULL_POINTER;
  if (s.attributes.count(spec.id) != 0) return IVI_ERROR_ATTRIBUTE_EXISTS;
  // -1 marks an attribute without a repeated capability; the code tests for a negative value
  // throughout.
  int capability = -1;
  if (spec.repCapName != nullptr) {
    ViStatus status = findCapability(s, spec.repCapName, capability);
    if (status != 0) return status;
  }
  if (!validPrecision(spec.comparePrecision)) return IVI_ERROR_INVALID_VALUE;

  auto a = std::make_unique<Attribute>();
  a->id = spec.id;
  // Each added attribute gets a new number, so one that is deleted and added again under the same
  // id can be told from the first.
  a->serial = ++s.lastSerial;
  a->name = spec.name;
  a->type = spec.type;
  a->flags = spec.flags;
  a->capability = capability;
  // Only these two callbacks come with the creation; check, coerce, compare and range table
  // callbacks are installed later through their setters.
  a->callbacks[IVI_VAL_READ_CALLBACK] = spec.read;
  a->callbacks[IVI_VAL_WRITE_CALLBACK] = spec.write;
  // Only the pointer is taken; the rows are not copied here.
  a->rangeTable = spec.rangeTable;
  a->comparePrecision = spec.comparePrecision;
  a->errorField = spec.errorField;
  // A capability without instances gives a count of 0; resolveInstance adds the instances when a
  // channel is first used.
  size_t count = capability < 0 ? 1 : s.capabilities[static_cast<size_t>(capability)].instances.size();
  // Has to come before the next line, which moves the default away; a moved-from string could no
  // longer fill the instances.
  a->instances.assign(count, Instance{spec.defaultValue});
  a->defaultValue = std::move(spec.defaultValue);

  // All room is made before the map changes. If push_back could fail after the emplace, the
  // attribute would be found by id but missing from the enumeration.
  s.order.reserve(s.order.size() + 1);
  // Room for the present attributes and this one, so that each of them can later be deleted
  // without allocating.
  makeGraveRoom(s.deletedAttributes, s.attributes.size() + 1);
  s.attributes.emplace(spec.id, std::move(a));
  s.order.push_back(spec.id);  // cannot fail after the reserve
  return 0;
}

// A range table callback, when installed, takes the place of the fixed table. Success with a null
// `out` is normal and means the attribute has no limits.
ViStatus attributeRangeTable(Session& s, Attribute& a, ViConstString canonical, IviRangeTablePtr& out) {
  out = nullptr;
  if (a.rangeTableCallback == nullptr) {
    out = a.rangeTable;
    return 0;
  }
  IviRangeTablePtr table = nullptr;
  // The callback writes to a local, so `out` stays null when it fails. A positive status is handed
  // on together with the table.
  ViStatus status = a.rangeTableCallback(s.handle, canonical, a.id, &table);
  if (status < 0) return status;
  out = table;
  return status;
}

// A missing attribute, or one of another type, counts as false. The stored value is read directly
// and no read callback runs.
bool booleanValue(Session& s, ViAttr id) {
  auto it = s.attributes.find(id);
  if (it == s.attributes.end() || it->second->type != IVI_VAL_BOOLEAN) return false;
  return it->second->instances[0].value.i != 0;
}

// Fills only the member that fits the field: the number for the two codes, the text for the
// elaboration. The caller must load it with the kind of the attribute's type.
Value errorFieldValue(const ErrorRecord& record, ErrorField field) {
  Value value;
  if (field == ErrorField::kPrimary) value.i = record.primary;
  if (field == ErrorField::kSecondary) value.i = record.secondary;
  if (field == ErrorField::kElaboration) value.s = record.elaboration;
  return value;
}

// Allocates nothing: it runs after a write has been stored.
void invalidateAfterWrite(Session& s, Attribute& a, ViConstString canonical, ChangeRoom& room) {
  // Clears direct targets only and does not follow the targets' own lists, so attributes that
  // invalidate each other cause no loop.
  for (const Invalidation& invalidation : a.invalidations) {
    auto it = s.attributes.find(invalidation.target);
    if (it == s.attributes.end()) continue;
    Attribute& target = *it->second;
    // The written channel does not matter in these two cases, so all the target's instances are
    // cleared.
    if (invalidation.allChannels || target.capability < 0) {
      for (uint32_t index = 0; index < target.instances.size(); ++index) clearCached(target, index, room);
      continue;
    }
    // The written channel is looked up by name in the target's own capability: after a write to
    // Ch2, a target with Ch1 and Ch2 loses the flag at index 1. If the target has no such channel,
    // nothing is cleared. selectInstance is used because resolveInstance could allocate.
    uint32_t index = 0;
    // Instances not created yet are not cached anyway.
    if (selectInstance(s, target, canonical, index) == 0 && index < target.instances.size()) {
      clearCached(target, index, room);
    }
  }
}

}  // namespace qxivi

using namespace qxivi;

namespace {

// A null repCapName creates a plain attribute. The callbacks are stored under one common pointer
// type and must be cast back to their own type before a call, which is why the attribute's type is
// kept with them.
template <class K>
ViStatus addTyped(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name, typename K::Arg defaultValue,
                  ViInt32 flags, typename K::Read read, typename K::Write write, IviRangeTablePtr rangeTable,
                  ViInt32 comparePrecision) {
  return withSession(vi, [&](Session& s) {
    return addAttribute(s, AttributeSpec{repCapName, id, name, K::kType, K::make(defaultValue), flags,
                                         reinterpret_cast<AnyCallback>(read), reinterpret_cast<AnyCallback>(write),
                                         rangeTable, comparePrecision, ErrorField::kNone});
  });
}

template <class K>
ViStatus addRepeated(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name,
                     typename K::Arg defaultValue, ViInt32 flags, typename K::Read read, typename K::Write write,
                     IviRangeTablePtr rangeTable, ViInt32 comparePrecision) {
  // addAttribute reads a null capability name as a plain attribute, so without this test a missing
  // name would quietly create the wrong sort of attribute.
  if (repCapName == nullptr) return IVI_ERROR_NULL_POINTER;
  return addTyped<K>(vi, repCapName, id, name, defaultValue, flags, read, write, rangeTable, comparePrecision);
}

// `slot` is an index into the callbacks array. A null callback removes the one installed, and the
// built-in behaviour applies again.
ViStatus setCallback(ViSession vi, ViAttr id, ViInt32 type, int slot, AnyCallback callback) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    ViStatus status = findAttribute(s, id, a);
    if (status != 0) return status;
    // The callback is later called with the signature of the attribute's type, so a setter for
    // another type has to be refused.
    if (a->type != type) return IVI_ERROR_TYPES_DO_NOT_MATCH;
    a->callbacks[slot] = callback;
    return VI_SUCCESS;
  });
}

// A read of the stored user marks of one instance.
template <class Pick>
ViBoolean userMark(ViSession vi, ViConstString channel, ViAttr id, Pick pick) {
  // The result is a plain ViBoolean with no room for an error, so a bad session, attribute or
  // channel reads as VI_FALSE.
  return withSessionOr(vi, VI_FALSE, [&](Session& s) {
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    if (locate(s, id, 0, channel, a, instance, canonical) != 0) return VI_FALSE;
    return pick(a->instances[instance]) ? VI_TRUE : VI_FALSE;
  });
}

}  // namespace

ViStatus Ivi_ValidateAttribute(ViSession vi, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    return findSupported(s, attributeId, a);
  });
}

ViBoolean Ivi_AttributeIsAvailable(ViSession vi, ViAttr attributeId) {
  return withSessionOr(vi, VI_FALSE, [&](Session& s) {
    Attribute* a = nullptr;
    return findSupported(s, attributeId, a) == 0 ? VI_TRUE : VI_FALSE;
  });
}

// Needs no memory: the graveyard has room for every attribute since it was
// added.
ViStatus Ivi_DeleteAttribute(ViSession vi, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) {
    auto it = s.attributes.find(attributeId);
    if (it == s.attributes.end()) return IVI_ERROR_INVALID_ATTRIBUTE;
    // A refusal armed by the test control is used up here: exchange returns its code and puts back
    // an empty one, so the next deletion goes through. The attribute has not been touched at this
    // point.
    if (s.refusedDeletion.code != 0 && s.refusedDeletion.id == attributeId) {
      return std::exchange(s.refusedDeletion, RefusedDeletion{}).code;
    }
    // An engine call further out may still be working on the attribute.
    s.deletedAttributes.push_back(std::move(it->second));
    s.attributes.erase(it);
    // Keeps the order of the others and closes the gap: after deleting 20 from 10, 20, 30, the
    // second attribute is 30.
    s.order.erase(std::remove(s.order.begin(), s.order.end(), attributeId), s.order.end());
    // Drops the links that point at the deleted id, so an attribute added later under that id does
    // not inherit them.
    for (auto& entry : s.attributes) {
      auto& list = entry.second->invalidations;
      list.erase(
          std::remove_if(list.begin(), list.end(), [&](const Invalidation& i) { return i.target == attributeId; }),
          list.end());
    }
    return VI_SUCCESS;
  });
}

ViStatus qxivi_testRefuseAttributeDeletion(ViSession vi, ViAttr attributeId, ViStatus code) {
  return withSession(vi, [&](Session& s) {
    // A session holds one refusal at a time, so a second call replaces the first. The attribute is
    // not looked up, and an id that does not exist is accepted.
    s.refusedDeletion = RefusedDeletion{attributeId, code};
    return VI_SUCCESS;
  });
}

// For types whose exports take no range table; they pass a null table and precision 0. Each use
// defines the plain and the repeated form.
#define QXIVI_DEFINE_ADD(Name, K)                                                                                     \
  ViStatus Ivi_AddAttribute##Name(ViSession vi, ViAttr attributeId, ViConstString name, K::Arg defaultValue,          \
                                  ViInt32 flags, K::Read readCallback, K::Write writeCallback) {                      \
    return addTyped<K>(vi, nullptr, attributeId, name, defaultValue, flags, readCallback, writeCallback, nullptr, 0); \
  }                                                                                                                   \
  ViStatus Ivi_AddRepeatedAttribute##Name(ViSession vi, ViConstString repCapName, ViAttr attributeId,                 \
                                          ViConstString name, K::Arg defaultValue, ViInt32 flags,                     \
                                          K::Read readCallback, K::Write writeCallback) {                             \
    return addRepeated<K>(vi, repCapName, attributeId, name, defaultValue, flags, readCallback, writeCallback,        \
                          nullptr, 0);                                                                                \
  }
// The same pair of exports for types that take a range table. Precision 0 is passed on, as only
// reals are compared by digits.
#define QXIVI_DEFINE_ADD_RANGED(Name, K)                                                                               \
  ViStatus Ivi_AddAttribute##Name(ViSession vi, ViAttr attributeId, ViConstString name, K::Arg defaultValue,           \
                                  ViInt32 flags, K::Read readCallback, K::Write writeCallback,                         \
                                  IviRangeTablePtr rangeTable) {                                                       \
    return addTyped<K>(vi, nullptr, attributeId, name, defaultValue, flags, readCallback, writeCallback, rangeTable,   \
                       0);                                                                                             \
  }                                                                                                                    \
  ViStatus Ivi_AddRepeatedAttribute##Name(ViSession vi, ViConstString repCapName, ViAttr attributeId,                  \
                                          ViConstString name, K::Arg defaultValue, ViInt32 flags,                      \
                                          K::Read readCallback, K::Write writeCallback, IviRangeTablePtr rangeTable) { \
    return addRepeated<K>(vi, repCapName, attributeId, name, defaultValue, flags, readCallback, writeCallback,         \
                          rangeTable, 0);                                                                              \
  }

// ViReal64 is not listed because its exports take a compare precision as well; they are written
// out below.
QXIVI_DEFINE_ADD_RANGED(ViInt32, Int32Kind)
QXIVI_DEFINE_ADD_RANGED(ViInt64, Int64Kind)
QXIVI_DEFINE_ADD(ViString, StringKind)
QXIVI_DEFINE_ADD(ViBoolean, BooleanKind)
QXIVI_DEFINE_ADD(ViSession, SessionKind)
QXIVI_DEFINE_ADD(ViAddr, AddrKind)

ViStatus Ivi_AddAttributeViReal64(ViSession vi, ViAttr attributeId, ViConstString name, ViReal64 defaultValue,
                                  ViInt32 flags, ReadAttrViReal64_CallbackPtr readCallback,
                                  WriteAttrViReal64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable,
                                  ViInt32 comparePrecision) {
  return addTyped<Real64Kind>(vi, nullptr, attributeId, name, defaultValue, flags, readCallback, writeCallback,
                              rangeTable, comparePrecision);
}

ViStatus Ivi_AddRepeatedAttributeViReal64(ViSession vi, ViConstString repCapName, ViAttr attributeId,
                                          ViConstString name, ViReal64 defaultValue, ViInt32 flags,
                                          ReadAttrViReal64_CallbackPtr readCallback,
                                          WriteAttrViReal64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable,
                                          ViInt32 comparePrecision) {
  return addRepeated<Real64Kind>(vi, repCapName, attributeId, name, defaultValue, flags, readCallback, writeCallback,
                                 rangeTable, comparePrecision);
}

// `Kind` forms both the export's name and the callback's type: Read with ViInt32 gives
// Ivi_SetAttrReadCallbackViInt32 and ReadAttrViInt32_CallbackPtr. `Slot` must name the same kind
// of callback.
#define QXIVI_DEFINE_CALLBACK_SETTER(Kind, Slot, Name, K)                                         \
  ViStatus Ivi_SetAttr##Kind##Callback##Name(ViSession vi, ViAttr attributeId,                    \
                                             Kind##Attr##Name##_CallbackPtr callback) {           \
    return setCallback(vi, attributeId, K::kType, Slot, reinterpret_cast<AnyCallback>(callback)); \
  }
#define QXIVI_DEFINE_CALLBACK_SETTERS(Name, K)                           \
  QXIVI_DEFINE_CALLBACK_SETTER(Read, IVI_VAL_READ_CALLBACK, Name, K)     \
  QXIVI_DEFINE_CALLBACK_SETTER(Write, IVI_VAL_WRITE_CALLBACK, Name, K)   \
  QXIVI_DEFINE_CALLBACK_SETTER(Check, IVI_VAL_CHECK_CALLBACK, Name, K)   \
  QXIVI_DEFINE_CALLBACK_SETTER(Coerce, IVI_VAL_COERCE_CALLBACK, Name, K) \
  QXIVI_DEFINE_CALLBACK_SETTER(Compare, IVI_VAL_COMPARE_CALLBACK, Name, K)

// Seven types with five setters each make 35 exports.
QXIVI_DEFINE_CALLBACK_SETTERS(ViInt32, Int32Kind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViInt64, Int64Kind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViReal64, Real64Kind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViString, StringKind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViBoolean, BooleanKind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViSession, SessionKind)
QXIVI_DEFINE_CALLBACK_SETTERS(ViAddr, AddrKind)

ViStatus Ivi_SetAttrRangeTableCallback(ViSession vi, ViAttr attributeId, RangeTableCallbackPtr rangeTableCallback) {
  // This callback has one signature for all attribute types, so it has a field of its own and
  // needs no type test.
  return withAttribute(vi, attributeId, [&](Session&, Attribute& a) {
    a.rangeTableCallback = rangeTableCallback;
    return VI_SUCCESS;
  });
}

// The untyped form of the setters. The pointer does not tell its signature, so the caller must
// pass a function that fits both the callback type and the attribute's type.
ViStatus Ivi_SetAttrCallback(ViSession vi, ViAttr attributeId, ViInt32 callbackType, ViAddr callback) {
  return withAttribute(vi, attributeId, [&](Session&, Attribute& a) {
    // Handled before the bounds test because this callback is not kept in the callbacks array.
    if (callbackType == IVI_VAL_RANGE_TABLE_CALLBACK) {
      a.rangeTableCallback = reinterpret_cast<RangeTableCallbackPtr>(callback);
      return VI_SUCCESS;
    }
    // Keeps the index within the array, which has kCallbackKinds places.
    if (callbackType < 0 || callbackType >= kCallbackKinds) return IVI_ERROR_INVALID_VALUE;
    a.callbacks[callbackType] = reinterpret_cast<AnyCallback>(callback);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttrCallback(ViSession vi, ViAttr attributeId, ViInt32 callbackType, ViAddr* callback) {
  return withSession(vi, [&](Session& s) {
    // Once the pointer has passed this test the output is cleared, so a later error leaves null. A
    // null result with success means that no callback is installed.
    if (callback == nullptr) return IVI_ERROR_NULL_POINTER;
    *callback = nullptr;
    Attribute* a = nullptr;
    ViStatus status = findAttribute(s, attributeId, a);
    if (status != 0) return status;
    if (callbackType == IVI_VAL_RANGE_TABLE_CALLBACK) {
      *callback = reinterpret_cast<ViAddr>(a->rangeTableCallback);
      return VI_SUCCESS;
    }
    if (callbackType < 0 || callbackType >= kCallbackKinds) return IVI_ERROR_INVALID_VALUE;
    *callback = reinterpret_cast<ViAddr>(a->callbacks[callbackType]);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttributeFlags(ViSession vi, ViAttr attributeId, ViInt32* flags) {
  return withAttribute(vi, attributeId, flags != nullptr, [&](Session&, Attribute& a) {
    *flags = a.flags;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_SetAttributeFlags(ViSession vi, ViAttr attributeId, ViInt32 flags) {
  return withAttribute(vi, attributeId, [&](Session& s, Attribute& a) {
    // The room is taken before the flags change, so a shortage of memory leaves them as they were.
    ChangeRoom room(s, recordedAttribute(a) ? 1 : 0);
    // Must come before the assignment, while the old flags are still there to record. The new word
    // then replaces the old one as a whole; no bits are merged.
    room.flags(a);
    a.flags = flags;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttributeType(ViSession vi, ViAttr attributeId, ViInt32* attributeType) {
  return withAttribute(vi, attributeId, attributeType != nullptr, [&](Session&, Attribute& a) {
    *attributeType = a.type;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttributeName(ViSession vi, ViAttr attributeId, ViInt32 bufSize, ViChar* attributeName) {
  // A null buffer is accepted only together with a size of 0.
  return withAttribute(vi, attributeId, bufSize == 0 || attributeName != nullptr,
                       [&](Session&, Attribute& a) { return writeSized(a.name, bufSize, attributeName); });
}

ViStatus Ivi_GetNumAttributes(ViSession vi, ViInt32* numAttributes) {
  return withSession(vi, [&](Session& s) {
    if (numAttributes == nullptr) return IVI_ERROR_NULL_POINTER;
    *numAttributes = static_cast<ViInt32>(s.order.size());
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetNthAttribute(ViSession vi, ViInt32 index, ViAttr* attributeId) {
  return withSession(vi, [&](Session& s) {
    if (attributeId == nullptr) return IVI_ERROR_NULL_POINTER;
    // Positions count from 1 in the order of creation. With three attributes, 3 gives the last
    // one, while 0 and 4 are refused.
    if (index < 1 || static_cast<size_t>(index) > s.order.size()) return IVI_ERROR_INVALID_VALUE;
    *attributeId = s.order[static_cast<size_t>(index - 1)];
    return VI_SUCCESS;
  });
}

ViStatus Ivi_SetAttrComparePrecision(ViSession vi, ViAttr attributeId, ViInt32 comparePrecision) {
  return withAttribute(vi, attributeId, [&](Session&, Attribute& a) {
    if (!validPrecision(comparePrecision)) return IVI_ERROR_INVALID_VALUE;
    // A 0 is stored as it is, so reading the precision back gives 0 and not the default digit
    // count. Attributes of other types accept a precision too, but value matching ignores it
    // there.
    a.comparePrecision = comparePrecision;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttrComparePrecision(ViSession vi, ViAttr attributeId, ViInt32* comparePrecision) {
  return withAttribute(vi, attributeId, comparePrecision != nullptr, [&](Session&, Attribute& a) {
    *comparePrecision = a.comparePrecision;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_InvalidateAttribute(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  return withAttribute(vi, attributeId, [&](Session& s, Attribute& a) {
    if (channelName != nullptr && std::strcmp(channelName, IVI_ALL_CHANNELS) == 0) {
      // The entries are counted and reserved before the first flag is cleared, so a shortage
      // cannot leave some channels invalidated and others not.
      ChangeRoom room(s, recordedAttribute(a) ? cachedCount(a) : 0);
      for (uint32_t index = 0; index < a.instances.size(); ++index) clearCached(a, index, room);
      return VI_SUCCESS;
    }
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = resolveInstance(s, a, channelName, instance, canonical);
    if (status != 0) return status;
    // An instance that is not cached needs no entry, and clearCached then does nothing.
    ChangeRoom room(s, recordedAttribute(a) && a.instances[instance].cached ? 1 : 0);
    clearCached(a, instance, room);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_InvalidateAllAttributes(ViSession vi) {
  return withSession(vi, [&](Session& s) {
    // Two passes: the first counts the entries for the whole session, the second clears. Recorded
    // attributes with 2 and 1 cached instances need room for 3, taken at once, so the call either
    // clears all flags or none.
    size_t count = 0;
    for (const auto& entry : s.attributes) {
      // Attributes that are not recorded take no room but are still cleared in the second pass.
      if (recordedAttribute(*entry.second)) count += cachedCount(*entry.second);
    }
    ChangeRoom room(s, count);
    for (auto& entry : s.attributes) {
      Attribute& a = *entry.second;
      for (uint32_t index = 0; index < a.instances.size(); ++index) clearCached(a, index, room);
    }
    return VI_SUCCESS;
  });
}

ViStatus Ivi_AddAttributeInvalidation(ViSession vi, ViAttr attributeId, ViAttr attributeToInvalidate,
                                      ViBoolean allChannels) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    Attribute* target = nullptr;
    ViStatus status = findAttribute(s, attributeId, a);
    if (status == 0) status = findAttribute(s, attributeToInvalidate, target);
    if (status != 0) return status;
    // A link that exists already is updated, not added twice. Each target is therefore listed at
    // most once, and removing a link has to erase only one entry.
    for (Invalidation& invalidation : a->invalidations) {
      if (invalidation.target == attributeToInvalidate) {
        invalidation.allChannels = allChannels != VI_FALSE;
        return VI_SUCCESS;
      }
    }
    a->invalidations.push_back(Invalidation{attributeToInvalidate, allChannels != VI_FALSE});
    return VI_SUCCESS;
  });
}

ViStatus Ivi_DeleteAttributeInvalidation(ViSession vi, ViAttr attributeId, ViAttr attributeToInvalidate) {
  return withAttribute(vi, attributeId, [&](Session&, Attribute& a) {
    auto& list = a.invalidations;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Invalidation& i) { return i.target == attributeToInvalidate; });
    // Removing a link that was never made is an error, unlike adding one that exists.
    if (it == list.end()) return IVI_ERROR_INVALID_VALUE;
    list.erase(it);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetInvalidationList(ViSession vi, ViAttr attributeId, ViInt32* numAttributes, ViAttr** attributeList) {
  return withSession(vi, [&](Session& s) {
    if (numAttributes == nullptr || attributeList == nullptr) return IVI_ERROR_NULL_POINTER;
    *numAttributes = 0;
    *attributeList = nullptr;
    Attribute* a = nullptr;
    ViStatus status = findAttribute(s, attributeId, a);
    if (status != 0) return status;
    // An attribute without links is a success with a count of 0 and a null list, which may still
    // be passed to Ivi_DisposeInvalidationList.
    if (a->invalidations.empty()) return VI_SUCCESS;
    // Freed by Ivi_DisposeInvalidationList, which has no session.
    auto* list = static_cast<ViAttr*>(std::malloc(a->invalidations.size() * sizeof(ViAttr)));
    // Both outputs still hold 0 and null here, as they are filled only once the copy is complete.
    if (list == nullptr) return IVI_ERROR_OUT_OF_MEMORY;
    for (size_t i = 0; i < a->invalidations.size(); ++i) list[i] = a->invalidations[i].target;
    *numAttributes = static_cast<ViInt32>(a->invalidations.size());
    *attributeList = list;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_DisposeInvalidationList(ViAttr* attributeList) {
  // Must match the malloc in Ivi_GetInvalidationList, so the list may not come from new or from
  // the caller's own array. free accepts null.
  std::free(attributeList);
  return VI_SUCCESS;
}

ViStatus Ivi_AttributeIsCached(ViSession vi, ViConstString channelName, ViAttr attributeId, ViBoolean* isCached) {
  return withSession(vi, [&](Session& s) {
    if (isCached == nullptr) return IVI_ERROR_NULL_POINTER;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    // The flag is kept for each channel separately, so the channel has to select an instance just
    // as it does for a read.
    ViStatus status = locate(s, attributeId, 0, channelName, a, instance, canonical);
    if (status != 0) return status;
    *isCached = a->instances[instance].cached ? VI_TRUE : VI_FALSE;
    return VI_SUCCESS;
  });
}

ViBoolean Ivi_AttributeWasSetByUser(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  // This mark goes back to false when Ivi_ResetAttribute succeeds.
  return userMark(vi, channelName, attributeId, [](const Instance& i) { return i.wasSet; });
}

ViBoolean Ivi_AttributeEverSetByUser(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  // This mark survives a reset: after a user set and then a reset, this answers VI_TRUE while
  // Ivi_AttributeWasSetByUser answers VI_FALSE.
  return userMark(vi, channelName, attributeId, [](const Instance& i) { return i.everSet; });
}
