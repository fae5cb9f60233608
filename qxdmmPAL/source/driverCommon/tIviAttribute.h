#pragma once
// Reference-counted objects that own one IVI attribute of a measurement
// configuration: they add it to the session, adjust its flags, and can save,
// restore and reset its value together with the attributes that depend on it.
// The drivers use only creation, flags and the id; the rest is kept for the
// configuration machinery that builds on it.
//
// Virtual slot order is part of the interface (the plug-in and both drivers
// hold these objects): 0-1 destructors, 2-16 iIviAttribute, 17-20
// tIviAttributeBase, 21-27 tIviTypedAttribute.
//
// Results: a negative IVI result is returned at once; otherwise the first
// warning is kept. Container growth failures give -52000, recorded in the
// session's error information.

#include <cstdint>

#include "qxivi/engine.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXDMM220 {

// Called after a reset of one channel.
using tPostResetCallback = ViStatus (*)(ViSession session, ViConstString channel, ViAttr id);

class iIviAttribute {
 public:
  virtual ~iIviAttribute() = default;
  virtual ViAttr getAttributeID() = 0;
  virtual ViStatus addFlags(ViInt32 flags) = 0;
  virtual ViStatus removeFlags(ViInt32 flags) = 0;
  virtual ViStatus wasSetByUser(ViConstString channel, ViBoolean* setByUser) = 0;
  virtual ViStatus wasSetByUserOnAnyChannel(ViBoolean* setByUser) = 0;
  virtual ViStatus setPostResetCallback(tPostResetCallback callback) = 0;
  virtual ViStatus resetChannel(ViConstString channel, ViInt32 optionFlags) = 0;
  virtual ViStatus resetAllChannels(ViInt32 optionFlags) = 0;
  virtual ViStatus resetWithDependents() = 0;
  virtual ViStatus saveIfSetByUser(ViInt32 optionFlags) = 0;
  virtual ViStatus restoreSaved(ViInt32 optionFlags, ViBoolean force) = 0;
  virtual ViStatus clearSavedValues() = 0;
  virtual ViStatus addLeadingDependent(iIviAttribute* dependent) = 0;
  virtual ViStatus addTrailingDependent(iIviAttribute* dependent) = 0;
  virtual ViStatus setResetOnlyIfSetByUser() = 0;
};

class tIviAttributeBase : public iIviAttribute {
 public:
  // Base flags of every attribute object; "Channel" attributes are also
  // repeated per channel.
  static constexpr ViInt32 kBaseFlags = 0x4020;
  static constexpr ViInt32 kChannelBaseFlags = 0x4420;
  // Flag bits that make an attribute not writable for a reset.
  static constexpr ViInt32 kNotWritableFlags = IVI_VAL_NOT_WRITABLE | IVI_VAL_NOT_USER_WRITABLE;

  // `repCapName` is null for an attribute without repeated capability; the
  // text must outlive the object.
  tIviAttributeBase(ViSession session, ViAttr id, ViConstString repCapName) noexcept;
  ~tIviAttributeBase() override;
  tIviAttributeBase(const tIviAttributeBase&) = delete;
  tIviAttributeBase& operator=(const tIviAttributeBase&) = delete;

  // The object deletes itself when the last reference goes.
  void addReference() noexcept { ++_references; }
  void releaseReference() noexcept;

  ViAttr getAttributeID() override { return _id; }
  ViStatus addFlags(ViInt32 flags) override;
  ViStatus removeFlags(ViInt32 flags) override;
  ViStatus wasSetByUser(ViConstString channel, ViBoolean* setByUser) override;
  ViStatus wasSetByUserOnAnyChannel(ViBoolean* setByUser) override;
  ViStatus setPostResetCallback(tPostResetCallback callback) override;
  ViStatus resetAllChannels(ViInt32 optionFlags) override;
  ViStatus resetWithDependents() override;
  ViStatus saveIfSetByUser(ViInt32 optionFlags) override;
  ViStatus restoreSaved(ViInt32 optionFlags, ViBoolean force) override;
  ViStatus clearSavedValues() override;
  ViStatus addLeadingDependent(iIviAttribute* dependent) override;
  ViStatus addTrailingDependent(iIviAttribute* dependent) override;
  ViStatus setResetOnlyIfSetByUser() override;

  virtual ViStatus saveValues(ViInt32 optionFlags) = 0;
  virtual ViStatus restoreValues(ViInt32 optionFlags) = 0;
  virtual ViBoolean hasNoSavedValues() = 0;
  virtual ViInt32 getBaseFlags();

 protected:
  // Calls `step(channel)` for each channel of the attribute (the null channel
  // when it has no repeated capability) under the result rule above.
  template <class Step>
  ViStatus forEachChannel(Step step);
  // Records a failed container growth (-52000) in the session.
  ViStatus recordGrowthFailure();
  // The engine's reset of one channel, refused for attributes that are not
  // writable.
  ViStatus resetInEngine(ViConstString channel);
  ViStatus runPostResetCallback(ViConstString channel);
  // Restores the leading dependents, runs `middle`, restores the trailing ones.
  template <class Middle>
  ViStatus withDependents(ViInt32 optionFlags, ViBoolean force, Middle middle);

  ViSession _session;
  ViAttr _id;
  ViConstString _repCapName;
  tPostResetCallback _postResetCallback = nullptr;
  bool _hasDefault = false;
  bool _valuesSaved = false;
  bool _resetOnlyIfSetByUser = false;

 private:
  ViStatus addDependent(nQXSLGEN300::tGrowableArray<iIviAttribute*>& list, iIviAttribute* dependent);

  // Dependents are borrowed: whoever links them keeps them alive.

  int32_t _references = 1;
  nQXSLGEN300::tGrowableArray<iIviAttribute*> _leading;
  nQXSLGEN300::tGrowableArray<iIviAttribute*> _trailing;
};

// The engine's callback and add functions of a value type.
template <class T>
struct tIviValueTraits;

template <>
struct tIviValueTraits<ViInt32> {
  using tRead = ReadAttrViInt32_CallbackPtr;
  using tWrite = WriteAttrViInt32_CallbackPtr;
  // The ViInt32 form passes no precision to the engine.
  static ViStatus add(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name, ViInt32 value,
                      ViInt32 flags, tRead read, tWrite write, IviRangeTablePtr table, ViInt32 comparePrecision);
};

template <>
struct tIviValueTraits<ViReal64> {
  using tRead = ReadAttrViReal64_CallbackPtr;
  using tWrite = WriteAttrViReal64_CallbackPtr;
  static ViStatus add(ViSession vi, ViConstString repCapName, ViAttr id, ViConstString name, ViReal64 value,
                      ViInt32 flags, tRead read, tWrite write, IviRangeTablePtr table, ViInt32 comparePrecision);
};

template <class T>
class tIviTypedAttribute : public tIviAttributeBase {
 public:
  using tRead = typename tIviValueTraits<T>::tRead;
  using tWrite = typename tIviValueTraits<T>::tWrite;
  using tIviAttributeBase::tIviAttributeBase;

  ViStatus saveValues(ViInt32 optionFlags) override;
  ViStatus restoreValues(ViInt32 optionFlags) override;
  ViBoolean hasNoSavedValues() override { return _saved.empty() ? VI_TRUE : VI_FALSE; }
  ViStatus clearSavedValues() override;
  ViStatus resetChannel(ViConstString channel, ViInt32 optionFlags) override;

  virtual ViStatus setDefaultValue(T value);
  virtual ViStatus getValue(ViConstString channel, ViInt32 optionFlags, T* value) = 0;
  virtual ViStatus setValue(ViConstString channel, T value, ViInt32 optionFlags) = 0;
  virtual ViStatus setValueOnAllChannels(T value, ViInt32 optionFlags);
  // Adds the IVI attribute with getBaseFlags() as its flags.
  virtual ViStatus addToSession(ViConstString name, T defaultValue, tRead read, tWrite write,
                                IviRangeTablePtr rangeTable, ViInt32 comparePrecision);
  // As addToSession, but first installs the post-reset callback, and keeps no
  // default of its own for resets.
  virtual ViStatus addToSessionWithResetCallback(ViConstString name, T defaultValue, tPostResetCallback callback,
                                                 tRead read, tWrite write, IviRangeTablePtr rangeTable,
                                                 ViInt32 comparePrecision);
  // As addToSession with default 0 and no write callback.
  virtual ViStatus addToSessionWithoutDefault(ViConstString name, tRead read, IviRangeTablePtr rangeTable,
                                              ViInt32 comparePrecision);

  T defaultValue() const noexcept { return _default; }
  size_t savedCount() const noexcept { return _saved.size(); }

  // No further virtual operation may follow: the slot order above is fixed.

 protected:
  T _default{};
  nQXSLGEN300::tGrowableArray<T> _saved;
};

class tIviInt32Attribute : public tIviTypedAttribute<ViInt32> {
 public:
  using tIviTypedAttribute::tIviTypedAttribute;
  ViStatus getValue(ViConstString channel, ViInt32 optionFlags, ViInt32* value) override;
  ViStatus setValue(ViConstString channel, ViInt32 value, ViInt32 optionFlags) override;
};

class tIviReal64Attribute : public tIviTypedAttribute<ViReal64> {
 public:
  using tIviTypedAttribute::tIviTypedAttribute;
  ViStatus getValue(ViConstString channel, ViInt32 optionFlags, ViReal64* value) override;
  ViStatus setValue(ViConstString channel, ViReal64 value, ViInt32 optionFlags) override;
};

// Attributes whose value the driver derives when the user did not set them:
// a save remembers whether the user had set the value, and a restore of a
// derived value writes it back without marking it as set by the user.
template <class Base>
class tIviDependentAttribute : public Base {
 public:
  using Base::Base;
  ViStatus saveIfSetByUser(ViInt32 optionFlags) override;
  ViStatus restoreSaved(ViInt32 optionFlags, ViBoolean force) override;
  ViStatus clearSavedValues() override;

  ViInt32 restoreOptionFlags() const noexcept { return _restoreOptionFlags; }

 private:
  ViInt32 _restoreOptionFlags = 0;  // 0 or kOptionDontMarkAsSetByUser
};

using tIviDependentInt32Attribute = tIviDependentAttribute<tIviInt32Attribute>;
using tIviDependentReal64Attribute = tIviDependentAttribute<tIviReal64Attribute>;

}  // namespace nQXDMM220
