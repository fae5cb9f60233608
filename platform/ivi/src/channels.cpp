// Repeated capabilities; the channel functions work on the capability
// "Channel".
#include <algorithm>

#include "attributes.h"
#include "frame.h"
#include "text.h"

namespace qxivi {
namespace {

// Turns findCapability's index into a pointer. A nonzero status of the search, whatever its cause,
// becomes nullptr, so callers pick their own error. The pointer refers to the session's own entry,
// not to a copy.
Capability* capabilityNamed(Session& s, ViConstString name) {
  int index = -1;
  if (findCapability(s, name, index) != 0) return nullptr;
  return &s.capabilities[static_cast<size_t>(index)];
}

// Tables only grow; names already present are skipped. All or nothing.
ViStatus addInstances(Session& s, ViConstString repCapName, ViConstString list, bool create) {
  if (repCapName == nullptr || list == nullptr) return IVI_ERROR_NULL_POINTER;
  if (repCapName[0] == '\0') return IVI_ERROR_INVALID_VALUE;
  // Split before the session is touched: if this runs out of memory, no table has changed yet and
  // nothing needs undoing.
  std::vector<std::string> names = splitList(list);
  Capability* cap = capabilityNamed(s, repCapName);
  bool created = false;
  if (cap == nullptr) {
    // Only Ivi_AddToRepCapTable passes create as false, so it alone fails here on an unknown
    // capability. The two Build functions and Ivi_AddToChannelTable go on and make one.
    if (!create) return IVI_ERROR_BAD_CHANNEL_NAME;
    Capability fresh;
    fresh.name = repCapName;
    s.capabilities.push_back(std::move(fresh));
    cap = &s.capabilities.back();
    // Remembered for the handler below: a capability added by this call has to disappear again if
    // its instances cannot be stored.
    created = true;
  }
  size_t before = cap->instances.size();
  try {
    for (std::string& name : names) {
      // The search also covers names appended earlier in this loop, so repeats within the list are
      // dropped too. With instances 1 and 2 and the names 2, 3, 3, only one 3 is appended.
      // Appending keeps the positions of older instances, which matters because allowedInstances
      // stores positions, not names.
      if (std::find(cap->instances.begin(), cap->instances.end(), name) == cap->instances.end()) {
        cap->instances.push_back(std::move(name));
      }
    }
  } catch (...) {
    while (cap->instances.size() > before) cap->instances.pop_back();
    // The instances go first, while cap still points at a live entry. The new capability is the
    // last one, so pop_back removes exactly that. The exception then travels on to withSession,
    // which makes a status of it.
    if (created) s.capabilities.pop_back();
    throw;
  }
  return VI_SUCCESS;
}

// The instance a name selects in a capability: its own name, or "" when the
// capability has exactly one instance.
ViStatus findInstance(Capability* cap, ViConstString name, size_t& index) {
  // Callers pass capabilityNamed's result on unchecked, so an unknown capability ends here with
  // the same code as an unknown instance.
  if (cap == nullptr) return IVI_ERROR_BAD_CHANNEL_NAME;
  if (name == nullptr || name[0] == '\0') {
    // An empty name is refused for an empty table as well as for one with several instances, where
    // the choice would be ambiguous.
    if (cap->instances.size() != 1) return IVI_ERROR_BAD_CHANNEL_NAME;
    index = 0;
    return 0;
  }
  auto it = std::find(cap->instances.begin(), cap->instances.end(), std::string_view(name));
  if (it == cap->instances.end()) return IVI_ERROR_BAD_CHANNEL_NAME;
  // Zero-based position in the table; indexOf adds the one that callers of the exports see.
  index = static_cast<size_t>(it - cap->instances.begin());
  return 0;
}

// Replaces the attribute's list of allowed instances; an earlier restriction is not merged in. The
// names are looked up in the attribute's own capability, whichever that is, so the channel export
// and the instance export behave alike.
ViStatus restrict(Session& s, ViAttr attributeId, ViConstString list) {
  if (list == nullptr) return IVI_ERROR_NULL_POINTER;
  Attribute* a = nullptr;
  ViStatus status = findAttribute(s, attributeId, a);
  if (status != 0) return status;
  // A negative capability marks an attribute that belongs to none, so there are no instances to
  // restrict it to. The test must come before the cast to size_t below.
  if (a->capability < 0) return IVI_ERROR_INVALID_VALUE;
  Capability& cap = s.capabilities[static_cast<size_t>(a->capability)];
  // Collected aside and swapped in only once each name is found, so an unknown name or a lack of
  // memory leaves the old restriction in force. With instances A, B, C, the names C, A give
  // positions 2 and 0.
  std::vector<uint32_t> allowed;
  for (const std::string& name : splitList(list)) {
    auto it = std::find(cap.instances.begin(), cap.instances.end(), name);
    if (it == cap.instances.end()) return IVI_ERROR_BAD_CHANNEL_NAME;
    allowed.push_back(static_cast<uint32_t>(it - cap.instances.begin()));
  }
  a->allowedInstances.swap(allowed);
  return VI_SUCCESS;
}

// Exactly 0 or IVI_ERROR_INVALID_ATTRIBUTE, never a warning.
ViStatus validateFor(Session& s, ViConstString name, ViAttr attributeId) {
  Attribute* a = nullptr;
  uint32_t instance = 0;
  ViConstString canonical = nullptr;
  // Only the status of locate matters; the attribute, instance and canonical name it delivers are
  // dropped. A warning is nonzero too and so counts as not valid.
  if (locate(s, attributeId, 0, name, a, instance, canonical) != 0) return IVI_ERROR_INVALID_ATTRIBUTE;
  return VI_SUCCESS;
}

// Delivers the stored spelling of the selected instance. The result points into the session's
// table and is not the caller's to free; after a failed lookup it is null.
ViStatus coerceName(Session& s, ViConstString repCapName, ViConstString name, ViConstString* coerced) {
  if (coerced == nullptr) return IVI_ERROR_NULL_POINTER;
  *coerced = nullptr;
  Capability* cap = capabilityNamed(s, repCapName);
  size_t index = 0;
  ViStatus status = findInstance(cap, name, index);
  if (status != 0) return status;
  *coerced = cap->instances[index].c_str();
  return VI_SUCCESS;
}

// Counts from one, the way nthName expects it: the second instance is found at 1 and reported as
// 2. On failure the caller's index keeps its old value.
ViStatus indexOf(Session& s, ViConstString repCapName, ViConstString name, ViInt32* index) {
  if (index == nullptr) return IVI_ERROR_NULL_POINTER;
  size_t found = 0;
  ViStatus status = findInstance(capabilityNamed(s, repCapName), name, found);
  if (status != 0) return status;
  *index = static_cast<ViInt32>(found + 1);
  return VI_SUCCESS;
}

ViStatus nthName(Session& s, ViConstString repCapName, ViInt32 index, ViConstString* name) {
  if (name == nullptr) return IVI_ERROR_NULL_POINTER;
  *name = nullptr;
  Capability* cap = capabilityNamed(s, repCapName);
  if (cap == nullptr) return IVI_ERROR_BAD_CHANNEL_NAME;
  // The test for less than 1 runs first, because a negative index cast to size_t would become a
  // huge number. With three instances, 1 to 3 are accepted and 0 and 4 are refused.
  if (index < 1 || static_cast<size_t>(index) > cap->instances.size()) return IVI_ERROR_INVALID_VALUE;
  *name = cap->instances[static_cast<size_t>(index - 1)].c_str();
  return VI_SUCCESS;
}

}  // namespace
}  // namespace qxivi

using namespace qxivi;

ViStatus Ivi_BuildChannelTable(ViSession vi, ViConstString channelList) {
  return withSession(vi, [&](Session& s) { return addInstances(s, IVI_CHANNEL_REP_CAP, channelList, true); });
}

ViStatus Ivi_AddToChannelTable(ViSession vi, ViConstString channelsToAdd) {
  return withSession(vi, [&](Session& s) { return addInstances(s, IVI_CHANNEL_REP_CAP, channelsToAdd, true); });
}

ViStatus Ivi_RestrictAttrToChannels(ViSession vi, ViAttr attributeId, ViConstString channels) {
  return withSession(vi, [&](Session& s) { return restrict(s, attributeId, channels); });
}

ViStatus Ivi_ValidateAttrForChannel(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) { return validateFor(s, channelName, attributeId); });
}

ViStatus Ivi_CoerceChannelName(ViSession vi, ViConstString channelName, ViConstString* coercedChannelName) {
  return withSession(vi,
                     [&](Session& s) { return coerceName(s, IVI_CHANNEL_REP_CAP, channelName, coercedChannelName); });
}

ViStatus Ivi_GetChannelIndex(ViSession vi, ViConstString channelName, ViInt32* channelIndex) {
  return withSession(vi, [&](Session& s) { return indexOf(s, IVI_CHANNEL_REP_CAP, channelName, channelIndex); });
}

ViStatus Ivi_GetNthChannelString(ViSession vi, ViInt32 index, ViConstString* channelName) {
  return withSession(vi, [&](Session& s) { return nthName(s, IVI_CHANNEL_REP_CAP, index, channelName); });
}

// Does the same lookup as Ivi_CoerceChannelName: the table holds one name per channel, so the
// user's name and the coerced name are the same string.
ViStatus Ivi_GetUserChannelName(ViSession vi, ViConstString coercedChannelName, ViConstString* userChannelName) {
  return withSession(
      vi, [&](Session& s) { return coerceName(s, IVI_CHANNEL_REP_CAP, coercedChannelName, userChannelName); });
}

ViStatus Ivi_BuildRepCapTable(ViSession vi, ViConstString repCapName, ViConstString instanceList) {
  return withSession(vi, [&](Session& s) { return addInstances(s, repCapName, instanceList, true); });
}

ViStatus Ivi_AddToRepCapTable(ViSession vi, ViConstString repCapName, ViConstString instancesToAdd) {
  return withSession(vi, [&](Session& s) { return addInstances(s, repCapName, instancesToAdd, false); });
}

ViStatus Ivi_RestrictAttrToInstances(ViSession vi, ViAttr attributeId, ViConstString instances) {
  return withSession(vi, [&](Session& s) { return restrict(s, attributeId, instances); });
}

ViStatus Ivi_ValidateAttrForRepCapName(ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) { return validateFor(s, repCapIdentifier, attributeId); });
}

ViStatus Ivi_CoerceRepCapName(ViSession vi, ViConstString repCapName, ViConstString repCapIdentifier,
                              ViConstString* coercedName) {
  return withSession(vi, [&](Session& s) { return coerceName(s, repCapName, repCapIdentifier, coercedName); });
}

ViStatus Ivi_GetRepCapIndex(ViSession vi, ViConstString repCapName, ViConstString repCapIdentifier, ViInt32* index) {
  return withSession(vi, [&](Session& s) { return indexOf(s, repCapName, repCapIdentifier, index); });
}

ViStatus Ivi_GetNthRepCapName(ViSession vi, ViConstString repCapName, ViInt32 index, ViConstString* repCapIdentifier) {
  return withSession(vi, [&](Session& s) { return nthName(s, repCapName, index, repCapIdentifier); });
}

// Success with an empty string means the attribute has no capability, while a null result goes
// with an error status. A caller can therefore tell the two apart by the pointer alone.
ViStatus Ivi_GetAttributeRepCapName(ViSession vi, ViAttr attributeId, ViConstString* repCapName) {
  return withSession(vi, [&](Session& s) {
    if (repCapName == nullptr) return IVI_ERROR_NULL_POINTER;
    *repCapName = nullptr;
    Attribute* a = nullptr;
    ViStatus status = findAttribute(s, attributeId, a);
    if (status != 0) return status;
    *repCapName = a->capability < 0 ? "" : s.capabilities[static_cast<size_t>(a->capability)].name.c_str();
    return VI_SUCCESS;
  });
}
