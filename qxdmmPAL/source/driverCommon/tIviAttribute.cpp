/*
 * Ties each object to one engine attribute and moves its value between the session and an
 * in-memory copy. Per-channel work runs through forEachChannel, which hands one channel name at a
 * time to a step and folds the results. saveIfSetByUser fills `_saved`; restoreSaved writes it
 * back, in the base form between the leading and trailing dependents, the order
 * resetWithDependents follows too. `_valuesSaved`, `_hasDefault` and `_restoreOptionFlags` decide
 * which path a later restore or reset takes, so restoreSaved without an earlier successful save
 * writes nothing.
 */
#include "driverCommon/tIviAttribute.h"

#include <cstring>

#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxrt/codes.h"

namespace nQXDMM220 {

namespace {

using tResult = tIviResult;

}  // namespace

tIviAttributeBase::tIviAttributeBase(ViSession session, ViAttr id, ViConstString repCapName) noexcept
    : _session(session), _id(id), _repCapName(repCapName) {}

tIviAttributeBase::~tIviAttributeBase() = default;

// The count starts at 1 for the creator, so that reference must be released as well as each one
// added. The object must come from `new`, and the caller may not touch it after its own release.
void tIviAttributeBase::releaseReference() noexcept {
  if (--_references == 0) delete this;
}

// Reads the current flags and ORs the new ones in, so bits already set survive. If the read fails
// nothing is written; a nonzero result of the write takes precedence over a warning from the read.
ViStatus tIviAttributeBase::addFlags(ViInt32 flags) {
  ViInt32 current = 0;
  ViStatus r = Ivi_GetAttributeFlags(_session, _id, &current);
  if (r < 0) return r;
  ViStatus set = Ivi_SetAttributeFlags(_session, _id, current | flags);
  return set != 0 ? set : r;
}

ViStatus tIviAttributeBase::removeFlags(ViInt32 flags) {
  ViInt32 current = 0;
  ViStatus r = Ivi_GetAttributeFlags(_session, _id, &current);
  if (r < 0) return r;
  // Clears only the bits named in `flags`: 0x4420 with 0x0400 removed becomes 0x4020.
  ViStatus set = Ivi_SetAttributeFlags(_session, _id, current & ~flags);
  return set != 0 ? set : r;
}

ViStatus tIviAttributeBase::wasSetByUser(ViConstString channel, ViBoolean* setByUser) {
  if (setByUser == nullptr) return kNullPointer;
  *setByUser = Ivi_AttributeWasSetByUser(_session, channel, _id) != VI_FALSE ? VI_TRUE : VI_FALSE;
  return VI_SUCCESS;
}

ViStatus tIviAttributeBase::wasSetByUserOnAnyChannel(ViBoolean* setByUser) {
  if (setByUser == nullptr) return kNullPointer;
  *setByUser = VI_FALSE;
  // Visits the remaining channels even after one was found set, so a later channel's error is
  // still reported. With no channels the answer stays VI_FALSE.
  return forEachChannel([&](ViConstString channel) -> ViStatus {
    ViBoolean set = VI_FALSE;
    ViStatus r = wasSetByUser(channel, &set);
    if (set != VI_FALSE) *setByUser = VI_TRUE;
    return r;
  });
}

ViStatus tIviAttributeBase::setPostResetCallback(tPostResetCallback callback) {
  _postResetCallback = callback;
  return VI_SUCCESS;
}

ViStatus tIviAttributeBase::resetAllChannels(ViInt32 optionFlags) {
  return forEachChannel([&](ViConstString channel) { return resetChannel(channel, optionFlags); });
}

// Recurses through the dependents without marking visited objects, so the links must not form a
// cycle. An error stops the sequence and leaves the resets already made in place.
ViStatus tIviAttributeBase::resetWithDependents() {
  ViInt32 flags = 0;
  tResult result;
  if (!result.take(Ivi_GetAttributeFlags(_session, _id, &flags))) return result.code();
  // An attribute that is not writable is skipped quietly here, dependents included, whereas
  // resetInEngine reports the same condition as an error.
  if ((flags & kNotWritableFlags) != 0) return result.code();
  if (_resetOnlyIfSetByUser) {
    ViBoolean set = VI_FALSE;
    if (!result.take(wasSetByUserOnAnyChannel(&set))) return result.code();
    if (set == VI_FALSE) return result.code();
  }
  for (size_t i = 0; i < _leading.size(); ++i) {
    if (!result.take(_leading[i]->resetWithDependents())) return result.code();
  }
  if (!result.take(resetAllChannels(0))) return result.code();
  for (size_t i = 0; i < _trailing.size(); ++i) {
    if (!result.take(_trailing[i]->resetWithDependents())) return result.code();
  }
  return result.code();
}

ViStatus tIviAttributeBase::saveIfSetByUser(ViInt32 optionFlags) {
  tResult result;
  // Old values go first, so a save that fails later leaves `_valuesSaved` false and a following
  // restoreSaved does nothing.
  if (!result.take(clearSavedValues())) return result.code();
  ViBoolean set = VI_FALSE;
  if (!result.take(wasSetByUserOnAnyChannel(&set))) return result.code();
  if (set != VI_FALSE && !result.take(saveValues(optionFlags))) return result.code();
  // Set even when the user had set nothing and `_saved` is empty. That pair tells restoreSaved
  // that a save took place and found no user value.
  _valuesSaved = true;
  return result.code();
}

template <class Middle>
ViStatus tIviAttributeBase::withDependents(ViInt32 optionFlags, ViBoolean force, Middle middle) {
  tResult result;
  // Leading dependents are restored before `middle` writes this attribute, trailing ones after it.
  // Each goes through its own restoreSaved, so one without a save of its own is left alone.
  for (size_t i = 0; i < _leading.size(); ++i) {
    if (!result.take(_leading[i]->restoreSaved(optionFlags, force))) return result.code();
  }
  if (!result.take(middle())) return result.code();
  for (size_t i = 0; i < _trailing.size(); ++i) {
    if (!result.take(_trailing[i]->restoreSaved(optionFlags, force))) return result.code();
  }
  return result.code();
}

ViStatus tIviAttributeBase::restoreSaved(ViInt32 optionFlags, ViBoolean force) {
  if (!_valuesSaved) return VI_SUCCESS;
  tResult result;
  ViBoolean set = VI_FALSE;
  if (!result.take(wasSetByUserOnAnyChannel(&set))) return result.code();
  const bool nothingSaved = hasNoSavedValues() != VI_FALSE;
  // Not set at the save and not set now: there is nothing to undo, and the dependents are not
  // visited either.
  if (nothingSaved && set == VI_FALSE) return result.code();
  // With nothing saved, a value set since and `force` false, restoreValues finds `_saved` empty
  // and keeps the user's value, yet the dependents are still restored. The saved values are not
  // cleared, so the same save can be restored again.
  result.take(withDependents(optionFlags, force, [&]() -> ViStatus {
    // Set by the user only after the save: a forced restore brings the default back.
    if (nothingSaved && force != VI_FALSE) return resetAllChannels(optionFlags);
    return restoreValues(optionFlags);
  }));
  return result.code();
}

ViStatus tIviAttributeBase::clearSavedValues() {
  _valuesSaved = false;
  return VI_SUCCESS;
}

// Order of linking is the order of processing. Duplicates are not filtered: an attribute linked
// twice is reset or restored twice.
ViStatus tIviAttributeBase::addDependent(nQXSLGEN300::tGrowableArray<iIviAttribute*>& list, iIviAttribute* dependent) {
  if (dependent == nullptr) return kNullPointer;
  if (!list.append(dependent)) return recordGrowthFailure();
  return VI_SUCCESS;
}

ViStatus tIviAttributeBase::addLeadingDependent(iIviAttribute* dependent) { return addDependent(_leading, dependent); }

ViStatus tIviAttributeBase::addTrailingDependent(iIviAttribute* dependent) { return addDependent(_trailing, dependent); }

ViStatus tIviAttributeBase::setResetOnlyIfSetByUser() {
  _resetOnlyIfSetByUser = true;
  return VI_SUCCESS;
}

ViInt32 tIviAttributeBase::getBaseFlags() {
  // Compares the text, not the pointer, so any copy of the name matches. A match adds bit 0x0400;
  // other repeated capabilities get the plain base flags.
  if (_repCapName != nullptr && std::strcmp(_repCapName, IVI_CHANNEL_REP_CAP) == 0) return kChannelBaseFlags;
  return kBaseFlags;
}

template <class Step>
ViStatus tIviAttributeBase::forEachChannel(Step step) {
  if (_repCapName == nullptr) return step(static_cast<ViConstString>(nullptr));
  tResult result;
  // Instance numbers start at 1. With three channels the step runs for n = 1, 2 and 3, and the
  // lookup for n = 4 ends the walk without an error. Only the lookup's own kInvalidValue ends it
  // this way; the same code from the step goes through `take`.
  for (ViInt32 n = 1;; ++n) {
    ViConstString channel = nullptr;
    const ViStatus r = Ivi_GetNthRepCapName(_session, _repCapName, n, &channel);
    if (r == kInvalidValue) break;  // past the last instance
    if (!result.take(r) || !result.take(step(channel))) return result.code();
  }
  return result.code();
}

ViStatus tIviAttributeBase::recordGrowthFailure() {
  // VI_FALSE asks the engine not to overwrite error information it already holds; the code is
  // returned either way.
  Ivi_SetErrorInfo(_session, VI_FALSE, qxrt::kMemoryFull, 0, nullptr);
  return qxrt::kMemoryFull;
}

ViStatus tIviAttributeBase::resetInEngine(ViConstString channel) {
  ViInt32 flags = 0;
  ViStatus r = Ivi_GetAttributeFlags(_session, _id, &flags);
  if (r < 0) return r;
  if ((flags & kNotWritableFlags) != 0) {
    Ivi_SetErrorInfo(_session, VI_FALSE, kAttributeNotWritable, 0, nullptr);
    return kAttributeNotWritable;
  }
  return Ivi_ResetAttribute(_session, channel, _id);
}

// A null callback is valid and counts as success.
ViStatus tIviAttributeBase::runPostResetCallback(ViConstString channel) {
  return _postResetCallback != nullptr ? _postResetCallback(_session, channel, _id) : VI_SUCCESS;
}

// Typed attributes.

ViStatus tIviValueTraits<ViInt32>::add(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name,
                                       ViInt32 value, ViInt32 flags, tRead read, tWrite write,
                                       IviRangeTablePtr table, ViInt32) {
  // A null capability name selects the plain add function; otherwise the attribute is added as
  // repeated under that name.
  if (repCapName != nullptr) {
    return Ivi_AddRepeatedAttributeViInt32(vi, repCapName, id, name, value, flags, read, write, table);
  }
  return Ivi_AddAttributeViInt32(vi, id, name, value, flags, read, write, table);
}

ViStatus tIviValueTraits<ViReal64>::add(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name,
                                        ViReal64 value, ViInt32 flags, tRead read, tWrite write,
                                        IviRangeTablePtr table, ViInt32 comparePrecision) {
  if (repCapName != nullptr) {
    return Ivi_AddRepeatedAttributeViReal64(vi, repCapName, id, name, value, flags, read, write, table,
                                            comparePrecision);
  }
  return Ivi_AddAttributeViReal64(vi, id, name, value, flags, read, write, table, comparePrecision);
}

template <class T>
ViStatus tIviTypedAttribute<T>::saveValues(ViInt32 optionFlags) {
  // Stores one value per channel in walk order, with no channel name beside it; restoreValues
  // relies on that order.
  _saved.clear();
  ViStatus r = this->forEachChannel([&](ViConstString channel) -> ViStatus {
    T value{};
    ViStatus got = getValue(channel, optionFlags, &value);
    if (got < 0) return got;
    if (!_saved.append(value)) return this->recordGrowthFailure();
    return got;
  });
  // Drops a partial copy, so hasNoSavedValues cannot take a failed save for a usable one.
  if (r < 0) _saved.clear();
  return r;
}

template <class T>
ViStatus tIviTypedAttribute<T>::restoreValues(ViInt32 optionFlags) {
  if (_saved.empty()) return VI_SUCCESS;
  size_t n = 0;
  // Pairs values with channels by position, so the channel order must be the same as at the save.
  // With two saved values and three channels, the third is left as it is.
  return this->forEachChannel([&](ViConstString channel) -> ViStatus {
    // A channel added since the save has no saved value.
    if (n >= _saved.size()) return VI_SUCCESS;
    return setValue(channel, _saved[n++], optionFlags);
  });
}

template <class T>
ViStatus tIviTypedAttribute<T>::clearSavedValues() {
  _saved.clear();
  return tIviAttributeBase::clearSavedValues();
}

template <class T>
ViStatus tIviTypedAttribute<T>::resetChannel(ViConstString channel, ViInt32 optionFlags) {
  tResult result;
  // The engine's reset comes first, then the object's default is written over it without marking
  // it as set by the user. The callback runs last, so it sees the final value, and not at all
  // after an error.
  if (!result.take(this->resetInEngine(channel))) return result.code();
  if (this->_hasDefault && !result.take(setValue(channel, _default, optionFlags | kOptionDontMarkAsSetByUser))) {
    return result.code();
  }
  result.take(this->runPostResetCallback(channel));
  return result.code();
}

template <class T>
ViStatus tIviTypedAttribute<T>::setDefaultValue(T value) {
  _default = value;
  // A separate flag, because 0 is a valid default and could not stand for "none".
  this->_hasDefault = true;
  return VI_SUCCESS;
}

template <class T>
ViStatus tIviTypedAttribute<T>::setValueOnAllChannels(T value, ViInt32 optionFlags) {
  return this->forEachChannel([&](ViConstString channel) { return setValue(channel, value, optionFlags); });
}

template <class T>
ViStatus tIviTypedAttribute<T>::addToSession(ViConstString name, T defaultValue, tRead read, tWrite write,
                                             IviRangeTablePtr rangeTable, ViInt32 comparePrecision) {
  // The default is stored before the engine call, so it stays in the object even if the add fails.
  setDefaultValue(defaultValue);
  return tIviValueTraits<T>::add(this->_session, this->_repCapName, this->_id, name, defaultValue,
                                 this->getBaseFlags(), read, write, rangeTable, comparePrecision);
}

template <class T>
ViStatus tIviTypedAttribute<T>::addToSessionWithResetCallback(ViConstString name, T defaultValue,
                                                              tPostResetCallback callback, tRead read, tWrite write,
                                                              IviRangeTablePtr rangeTable,
                                                              ViInt32 comparePrecision) {
  // `_hasDefault` is not touched here, so unless a default was set separately, resetChannel leaves
  // the value to the engine's reset and this callback.
  this->setPostResetCallback(callback);
  return tIviValueTraits<T>::add(this->_session, this->_repCapName, this->_id, name, defaultValue,
                                 this->getBaseFlags(), read, write, rangeTable, comparePrecision);
}

template <class T>
ViStatus tIviTypedAttribute<T>::addToSessionWithoutDefault(ViConstString name, tRead read,
                                                           IviRangeTablePtr rangeTable, ViInt32 comparePrecision) {
  return addToSession(name, T{}, read, nullptr, rangeTable, comparePrecision);
}

// The member templates are defined in this source file, so a further value type needs its own line
// here, placed after those definitions.
template class tIviTypedAttribute<ViInt32>;
template class tIviTypedAttribute<ViReal64>;

ViStatus tIviInt32Attribute::getValue(ViConstString channel, ViInt32 optionFlags, ViInt32* value) {
  return Ivi_GetAttributeViInt32(_session, channel, _id, optionFlags, value);
}

ViStatus tIviInt32Attribute::setValue(ViConstString channel, ViInt32 value, ViInt32 optionFlags) {
  return Ivi_SetAttributeViInt32(_session, channel, _id, optionFlags, value);
}

ViStatus tIviReal64Attribute::getValue(ViConstString channel, ViInt32 optionFlags, ViReal64* value) {
  return Ivi_GetAttributeViReal64(_session, channel, _id, optionFlags, value);
}

ViStatus tIviReal64Attribute::setValue(ViConstString channel, ViReal64 value, ViInt32 optionFlags) {
  return Ivi_SetAttributeViReal64(_session, channel, _id, optionFlags, value);
}

// Dependent attributes.

template <class Base>
ViStatus tIviDependentAttribute<Base>::saveIfSetByUser(ViInt32 optionFlags) {
  tResult result;
  if (!result.take(clearSavedValues())) return result.code();
  ViBoolean set = VI_FALSE;
  if (!result.take(this->wasSetByUserOnAnyChannel(&set))) return result.code();
  // A derived value is saved too, and restored without marking it as set.
  if (!result.take(this->saveValues(optionFlags))) return result.code();
  // Zero means the user had set the value, or that nothing is saved; restoreSaved then takes the
  // base path. Nonzero marks the saved copy as a derived value.
  _restoreOptionFlags = set != VI_FALSE ? 0 : kOptionDontMarkAsSetByUser;
  this->_valuesSaved = true;
  return result.code();
}

// Handles a derived value itself and writes only this attribute; the dependents are walked only on
// the base path.
template <class Base>
ViStatus tIviDependentAttribute<Base>::restoreSaved(ViInt32 optionFlags, ViBoolean force) {
  if (_restoreOptionFlags == 0) return Base::restoreSaved(optionFlags, force);
  if (!this->_valuesSaved) return VI_SUCCESS;
  tResult result;
  ViBoolean set = VI_FALSE;
  if (!result.take(this->wasSetByUserOnAnyChannel(&set))) return result.code();
  // The user has set a value since the save, and it outranks a derived one unless the restore is
  // forced.
  if (force == VI_FALSE && set != VI_FALSE) return result.code();
  // Marks the engine's cached value invalid on all channels before the write, so the saved value
  // is not compared with a stale one.
  if (!result.take(Ivi_InvalidateAttribute(this->_session, IVI_ALL_CHANNELS, this->_id))) return result.code();
  result.take(this->restoreValues(optionFlags | kOptionDontMarkAsSetByUser));
  return result.code();
}

template <class Base>
ViStatus tIviDependentAttribute<Base>::clearSavedValues() {
  _restoreOptionFlags = 0;
  return Base::clearSavedValues();
}

template class tIviDependentAttribute<tIviInt32Attribute>;
template class tIviDependentAttribute<tIviReal64Attribute>;

}  // namespace nQXDMM220
