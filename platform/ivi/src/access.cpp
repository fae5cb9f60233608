// Typed attribute access: set, check, get, reset, coerced values, the
// default callbacks and the extremes of an attribute's range table.
#include <list>

#include "attributes.h"
#include "changeRecord.h"
#include "frame.h"
#include "kinds.h"
#include "rangeTable.h"
#include "text.h"

namespace qxivi {
namespace {

// Gives a running string read or coerce callback a place for its text.
class StringSlotGuard {
 public:
  // The slots form a stack, one for each string callback now running, so a nested callback of the
  // same attribute gets its own place. `text` is kept as a bare pointer and must outlive the
  // guard.
  StringSlotGuard(Session& s, ViAttr id, std::string* text) : _s(s) { _s.stringSlots.push_back({id, text}); }
  // Takes off the newest slot, whichever it is, so guards must end in the reverse order of their
  // creation; as block-local objects they do, also when an exception leaves the block.
  ~StringSlotGuard() { _s.stringSlots.pop_back(); }
  // A copy would pop a second slot that belongs to a callback further out.
  StringSlotGuard(const StringSlotGuard&) = delete;
  StringSlotGuard& operator=(const StringSlotGuard&) = delete;

 private:
  Session& _s;
};

// A real attribute's stored precision of 0 becomes the default digit count in precisionDigits. The
// other kinds hand the row lookup a plain 0, whatever precision the attribute stores.
template <class K>
int matchDigits(const Attribute& a) {
  return K::kType == IVI_VAL_REAL64 ? precisionDigits(a.comparePrecision) : 0;
}

// Used when no check callback is installed. Kinds without range tables pass at once; for the
// others the value passes when the attribute has no table or when the lookup finds a row for it.
template <class K>
ViStatus defaultCheck(Session& s, Attribute& a, ViConstString canonical, typename K::Arg value) {
  if constexpr (!K::kRanged) {
    return 0;
  } else {
    IviRangeTablePtr table = nullptr;
    ViStatus status = attributeRangeTable(s, a, canonical, table);
    // A null table means no restriction. The status may still be a positive warning from the range
    // table callback, so it is returned rather than 0.
    if (status < 0 || table == nullptr) return status;
    int32_t index = 0;
    ViStatus found = findRowByValue(table, K::toReal(value), matchDigits<K>(a), index);
    // A lookup failure outranks a warning that came with the table.
    return found != 0 ? found : status;
  }
}

// Changes `value` in place and leaves it alone on an error. With a coerced table, a value that the
// lookup places in the row {0.0, 10.0, 10.0} becomes 10.0, that row's coercedValue. Booleans need
// no table: 7 becomes VI_TRUE.
template <class K>
ViStatus defaultCoerce(Session& s, Attribute& a, ViConstString canonical, typename K::Held& value) {
  if constexpr (K::kType == IVI_VAL_BOOLEAN) {
    value = value != 0 ? VI_TRUE : VI_FALSE;
    return 0;
  } else if constexpr (!K::kRanged) {
    return 0;
  } else {
    IviRangeTablePtr table = nullptr;
    ViStatus status = attributeRangeTable(s, a, canonical, table);
    if (status < 0 || table == nullptr) return status;
    bool coerced = table->type == IVI_VAL_COERCED;
    bool discreteReal = table->type == IVI_VAL_DISCRETE && K::kType == IVI_VAL_REAL64;
    // A ranged table only limits the value, and an integer found in a discrete table keeps its
    // value, so neither needs the second lookup.
    if (!coerced && !discreteReal) return status;
    int32_t index = 0;
    ViStatus found = findRowByValue(table, K::toReal(value), matchDigits<K>(a), index);
    if (found != 0) return found;
    const IviRangeTableEntry& row = table->rangeValues[index];
    // A real is matched to a discrete row with the attribute's compare precision, so it can differ
    // slightly from the row; storing the row's own number removes that difference.
    value = K::fromReal(coerced ? row.coercedValue : row.discreteOrMinValue);
    return status;
  }
}

// String callbacks have no output parameter: they deliver their text through
// Ivi_SetValInStringCallback, which writes to the slot opened here. The other kinds get an output
// pointer. In both cases a callback that delivers nothing leaves `value` as it was.
template <class K>
ViStatus runCoerceCallback(Session& s, Attribute& a, ViConstString canonical, typename K::Coerce callback,
                           typename K::Held& value) {
  if constexpr (K::kString) {
    std::string input = value;  // the slot below may replace `value` during the call
    StringSlotGuard slot(s, a.id, &value);
    return callback(s.handle, canonical, a.id, input.c_str());
  } else {
    // Preloaded with the input and copied back only on success, so a failing callback cannot
    // change `value`.
    typename K::Held coerced = value;
    ViStatus status = callback(s.handle, canonical, a.id, value, &coerced);
    if (status >= 0) value = coerced;
    return status;
  }
}

// Steps 2 and 3 of a set: check, then coerce `value` in place.
template <class K>
ViStatus checkAndCoerce(Session& s, Attribute& a, ViConstString canonical, typename K::Held& value, ViStatus& warning) {
  ViStatus status;
  // An installed callback replaces the default check and is not run in addition to it. One that
  // still wants the range table applied can call the Ivi_DefaultCheckCallback export of its type.
  if (AnyCallback check = a.callbacks[IVI_VAL_CHECK_CALLBACK]) {
    status = reinterpret_cast<typename K::Check>(check)(s.handle, canonical, a.id, K::view(value));
  } else {
    status = defaultCheck<K>(s, a, canonical, K::view(value));
  }
  // Negative codes are errors and end the set before anything is stored; positive codes are
  // warnings, which are kept while the set goes on.
  if (status < 0) return status;
  keepWarning(warning, status);
  // Coercion works on the value as the caller gave it and checked above; its result is not checked
  // again.
  if (AnyCallback coerce = a.callbacks[IVI_VAL_COERCE_CALLBACK]) {
    status = runCoerceCallback<K>(s, a, canonical, reinterpret_cast<typename K::Coerce>(coerce), value);
  } else {
    status = defaultCoerce<K>(s, a, canonical, value);
  }
  if (status < 0) return status;
  keepWarning(warning, status);
  // Warnings travel through `warning` alone, so the callers need to test only for a negative
  // status.
  return 0;
}

// `canonical` must not be null; it is empty for an attribute without a repeated capability, and
// the channel part is then left out. An attribute Gain with id 5 on Ch1 gives "Attribute Gain (5)
// on channel Ch1 was coerced from 3 to 4."
CoercionRecord makeCoercionRecord(const Attribute& a, ViConstString canonical, std::string desired,
                                  std::string coerced) {
  CoercionRecord record;
  record.id = a.id;
  record.channel = canonical;
  record.text = "Attribute " + a.name + " (" + std::to_string(a.id) + ")";
  if (!record.channel.empty()) record.text += " on channel " + record.channel;
  record.text += " was coerced from " + desired + " to " + coerced + ".";
  // The two texts are moved only now because the sentence above still reads them.
  record.desired = std::move(desired);
  record.coerced = std::move(coerced);
  return record;
}

// A user write sets both user marks. A quiet write leaves the marks alone but still invalidates
// dependent attributes. A reset clears wasSet, keeps everSet and invalidates nothing.
enum class StoreMode { kUserWrite, kQuietWrite, kReset };

// Steps 4 to 7 of a set, or a reset. Everything that can fail to allocate
// happens before the value is stored, so a failure never leaves it there:
// the undo record's room and entry too.
template <class K>
ViStatus storeAndWrite(Session& s, Attribute& a, uint32_t instance, ViConstString canonical, typename K::Held value,
                       StoreMode mode, ViStatus warning, std::list<CoercionRecord>& pendingRecord) {
  typename K::Held argument = value;  // a nested set from the callback cannot pull it away
  // The whole instance is kept, flags and user marks included, so a refused write can be rolled
  // back in one assignment.
  Instance saved = a.instances[instance];
  const size_t invalidations = mode == StoreMode::kReset ? 0 : invalidationCount(s, a);
  // Room for the instance entry and for the invalidations is taken in one go, before any change.
  // If the attribute is recorded and invalidationCount reports 2, that is room for 3; a reset
  // needs 1 at most.
  ChangeRoom room(s, (recordedAttribute(a) ? 1 : 0) + invalidations);
  room.instance(a, instance);
  {
    // The reference ends with this block because the write callback may re-enter the engine, and
    // resolveInstance can then resize the vector and move its elements.
    Instance& current = a.instances[instance];
    K::put(current.value, std::move(value));
    current.cached = true;
    if (mode == StoreMode::kReset) current.wasSet = false;
  }
  // The new value is already stored when the callback runs, so a read of the attribute from inside
  // it sees the new value.
  if (AnyCallback write = a.callbacks[IVI_VAL_WRITE_CALLBACK]) {
    ViStatus status = reinterpret_cast<typename K::Write>(write)(s.handle, 0, canonical, a.id, K::view(argument));
    if (status < 0) {
      // This also drops whatever a nested set from the callback stored in the same instance.
      // Dependent attributes have not been touched by this write yet, so their cached flags stay.
      a.instances[instance] = std::move(saved);
      return status;
    }
    keepWarning(warning, status);
  }
  if (mode == StoreMode::kReset) return warning;
  // Must wait until the write callback has accepted the value, and uses up the room reserved at
  // the start.
  invalidateAfterWrite(s, a, canonical, room);
  if (mode == StoreMode::kUserWrite) {
    // Looked up again by index, since the callback may have caused the instances to move.
    Instance& current = a.instances[instance];
    current.wasSet = true;
    current.everSet = true;
  }
  // splice relinks the node built by the caller and allocates nothing, which is why the record
  // waits in a std::list. An empty list adds nothing.
  s.coercions.splice(s.coercions.end(), pendingRecord);
  return warning;
}

// The attribute instance a set or a check writes to.
struct WriteTarget {
  // Filled by locate. `canonical` then points at the channel name held by the session's
  // capability, or at an empty text for an attribute without one.
  Attribute* a = nullptr;
  uint32_t instance = 0;
  ViConstString canonical = nullptr;
};

// Step 1 of a set, which a check takes as well: the argument, then an
// attribute of the argument's type that these flags may write.
template <class K>
ViStatus locateWritable(Session& s, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,
                        typename K::Arg argument, WriteTarget& target) {
  if constexpr (K::kString) {
    // Refused here because the callers go on to make an owned text from the argument.
    if (argument == nullptr) return IVI_ERROR_NULL_POINTER;
  }
  ViStatus status = locate(s, attributeId, K::kType, channelName, target.a, target.instance, target.canonical);
  // Tested only after a successful locate, as target.a may still be null otherwise.
  if (status == 0) status = checkWritable(*target.a, optionFlags);
  return status;
}

// The order is locate, check and coerce, build the coercion record, then store. A failure in the
// earlier steps therefore leaves the stored value as it was.
template <class K>
ViStatus setTyped(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,
                  typename K::Arg argument) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    WriteTarget t;
    ViStatus status = locateWritable<K>(s, channelName, attributeId, optionFlags, argument, t);
    if (status != 0) return status;
    // The value as asked for is kept beside the working copy, to tell later whether coercion
    // changed it and to name it in the record.
    typename K::Held desired = K::hold(argument);
    typename K::Held value = desired;
    ViStatus warning = 0;
    status = checkAndCoerce<K>(s, *t.a, t.canonical, value, warning);
    if (status < 0) return status;
    std::list<CoercionRecord> pendingRecord;
    // A record needs all three: a direct user call, the session's recording attribute switched on,
    // and a coerced value that differs from the one asked for.
    if ((optionFlags & IVI_VAL_DIRECT_USER_CALL) && booleanValue(s, IVI_ATTR_RECORD_COERCIONS) &&
        !K::same(desired, value)) {
      // The node is allocated before the store, so a shortage of memory here changes nothing in
      // the attribute.
      pendingRecord.push_back(makeCoercionRecord(*t.a, t.canonical, K::text(desired), K::text(value)));
    }
    StoreMode mode = (optionFlags & IVI_VAL_DONT_MARK_AS_SET_BY_USER) ? StoreMode::kQuietWrite : StoreMode::kUserWrite;
    return storeAndWrite<K>(s, *t.a, t.instance, t.canonical, std::move(value), mode, warning, pendingRecord);
  });
}

// Runs the same steps as a set but stores nothing and does not call the write callback. The check
// exports pass a null `coercedOut`; the Ivi_GetCoercedVal exports pass the caller's pointer.
template <class K>
ViStatus checkTyped(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,
                    typename K::Arg argument, typename K::Arg* coercedOut) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    WriteTarget t;
    ViStatus status = locateWritable<K>(s, channelName, attributeId, optionFlags, argument, t);
    if (status != 0) return status;
    typename K::Held value = K::hold(argument);
    ViStatus warning = 0;
    status = checkAndCoerce<K>(s, *t.a, t.canonical, value, warning);
    if (status < 0) return status;
    // The coerced text is a local of this call and would be gone on return, so strings have no
    // output here.
    if constexpr (!K::kString) {
      if (coercedOut != nullptr) *coercedOut = value;
    }
    return warning;
  });
}

// The thread's error record through the error attributes of session 0.
ViStatus threadErrorInt32(ViAttr attributeId, ViInt32* value) {
  if (value == nullptr) return IVI_ERROR_NULL_POINTER;
  const ErrorRecord& record = threadErrorRecord();
  // The primary and secondary errors are integers. The elaboration exists too but is text, hence
  // the type error. For other attributes, session 0 is simply not a session.
  if (attributeId == IVI_ATTR_PRIMARY_ERROR) {
    *value = record.primary;
  } else if (attributeId == IVI_ATTR_SECONDARY_ERROR) {
    *value = record.secondary;
  } else if (attributeId == IVI_ATTR_ERROR_ELABORATION) {
    return IVI_ERROR_TYPES_DO_NOT_MATCH;
  } else {
    return IVI_ERROR_INVALID_SESSION_HANDLE;
  }
  return VI_SUCCESS;
}

template <class K>
ViStatus getTyped(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,
                  typename K::Arg* value) {
  // Session 0 gives access to the thread's error record, whose numeric fields are ViInt32, so the
  // other kinds let withSession deal with a handle of 0.
  if constexpr (K::kType == IVI_VAL_INT32) {
    if (vi == 0) return guarded([&] { return threadErrorInt32(attributeId, value); });
  }
  return withSession(vi, [&](Session& s) -> ViStatus {
    if (value == nullptr) return IVI_ERROR_NULL_POINTER;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, K::kType, channelName, a, instance, canonical);
    if (status == 0) status = checkReadable(*a, optionFlags);
    if (status != 0) return status;
    // Error attributes are read from the session's error record; the value stored in their
    // instance is not used.
    if (a->errorField != ErrorField::kNone) {
      *value = K::load(errorFieldValue(s.error, a->errorField));
    } else {
      *value = K::load(a->instances[instance].value);
    }
    // The callback finds the stored value already in *value and may leave it or replace it. What
    // it writes goes to the caller and is not stored in the instance here, and its status is
    // returned as it is.
    if (AnyCallback read = a->callbacks[IVI_VAL_READ_CALLBACK]) {
      return reinterpret_cast<typename K::Read>(read)(s.handle, 0, canonical, attributeId, value);
    }
    return VI_SUCCESS;
  });
}

// Goes straight to the range table and ignores an installed check callback, so a check callback
// can call this export without calling itself.
template <class K>
ViStatus defaultCheckExport(ViSession vi, ViConstString channelName, ViAttr attributeId, typename K::Arg value) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, K::kType, channelName, a, instance, canonical);
    if (status != 0) return status;
    return defaultCheck<K>(s, *a, canonical, value);
  });
}

// Like the check export, this does not run the installed callback, so a coerce callback may build
// on it. *coercedValue is written only on success.
template <class K>
ViStatus defaultCoerceExport(ViSession vi, ViConstString channelName, ViAttr attributeId, typename K::Arg value,
                             typename K::Arg* coercedValue) {
  return withSession(vi, [&](Session& s) {
    if (coercedValue == nullptr) return IVI_ERROR_NULL_POINTER;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, K::kType, channelName, a, instance, canonical);
    if (status != 0) return status;
    typename K::Held held = value;
    status = defaultCoerce<K>(s, *a, canonical, held);
    if (status < 0) return status;
    *coercedValue = held;
    return status;
  });
}

template <class K>
ViStatus minMaxExport(ViSession vi, ViConstString channelName, ViAttr attributeId, typename K::Arg* minValue,
                      typename K::Arg* maxValue, ViBoolean* hasMin, ViBoolean* hasMax) {
  return withSession(vi, [&](Session& s) {
    // Each output is optional. They are cleared first, so an unknown attribute, a missing table or
    // an empty one leaves zeros and VI_FALSE behind.
    if (minValue != nullptr) *minValue = 0;
    if (maxValue != nullptr) *maxValue = 0;
    if (hasMin != nullptr) *hasMin = VI_FALSE;
    if (hasMax != nullptr) *hasMax = VI_FALSE;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, K::kType, channelName, a, instance, canonical);
    if (status != 0) return status;
    IviRangeTablePtr table = nullptr;
    status = attributeRangeTable(s, *a, canonical, table);
    if (status < 0 || table == nullptr) return status;
    int32_t rows = 0;
    ViStatus counted = countRows(table, rows);
    if (counted != 0) return counted;
    if (rows == 0) return status;
    double low = table->rangeValues[0].discreteOrMinValue;
    // A discrete row holds a single value in discreteOrMinValue, so its maxValue is ignored.
    double high = table->type == IVI_VAL_DISCRETE ? low : table->rangeValues[0].maxValue;
    // Rows need not be sorted, so each one is looked at: ranged rows 5 to 10 and 1 to 3 start with
    // low 5 and high 10 and end with 1 and 10.
    for (int32_t i = 1; i < rows; ++i) {
      const IviRangeTableEntry& row = table->rangeValues[i];
      double rowHigh = table->type == IVI_VAL_DISCRETE ? row.discreteOrMinValue : row.maxValue;
      if (row.discreteOrMinValue < low) low = row.discreteOrMinValue;
      if (rowHigh > high) high = rowHigh;
    }
    if (minValue != nullptr) *minValue = K::fromReal(low);
    if (maxValue != nullptr) *maxValue = K::fromReal(high);
    // These two are copied from the table's own flags and not worked out from its rows.
    if (hasMin != nullptr) *hasMin = table->hasMin;
    if (hasMax != nullptr) *hasMax = table->hasMax;
    return status;
  });
}

}  // namespace
}  // namespace qxivi

using namespace qxivi;

// The kind K supplies the argument type and the conversions, so one use of the macro defines a set
// and a check export for a type.
#define QXIVI_DEFINE_SET_CHECK_GET(Name, K)                                                                           \
  ViStatus Ivi_SetAttribute##Name(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,   \
                                  K::Arg value) {                                                                     \
    return setTyped<K>(vi, channelName, attributeId, optionFlags, value);                                             \
  }                                                                                                                   \
  ViStatus Ivi_CheckAttribute##Name(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, \
                                    K::Arg value) {                                                                   \
    return checkTyped<K>(vi, channelName, attributeId, optionFlags, value, nullptr);                                  \
  }
// Strings have no use of this macro, because their get needs a buffer size and a slot for the
// callback's text.
#define QXIVI_DEFINE_GET(Name, K)                                                                                   \
  ViStatus Ivi_GetAttribute##Name(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, \
                                  K::Arg* value) {                                                                  \
    return getTyped<K>(vi, channelName, attributeId, optionFlags, value);                                           \
  }

QXIVI_DEFINE_SET_CHECK_GET(ViInt32, Int32Kind)
QXIVI_DEFINE_SET_CHECK_GET(ViInt64, Int64Kind)
QXIVI_DEFINE_SET_CHECK_GET(ViReal64, Real64Kind)
QXIVI_DEFINE_SET_CHECK_GET(ViString, StringKind)
QXIVI_DEFINE_SET_CHECK_GET(ViBoolean, BooleanKind)
QXIVI_DEFINE_SET_CHECK_GET(ViSession, SessionKind)
QXIVI_DEFINE_SET_CHECK_GET(ViAddr, AddrKind)
QXIVI_DEFINE_GET(ViInt32, Int32Kind)
QXIVI_DEFINE_GET(ViInt64, Int64Kind)
QXIVI_DEFINE_GET(ViReal64, Real64Kind)
QXIVI_DEFINE_GET(ViBoolean, BooleanKind)
QXIVI_DEFINE_GET(ViSession, SessionKind)
QXIVI_DEFINE_GET(ViAddr, AddrKind)

ViStatus Ivi_GetAttributeViString(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags,
                                  ViInt32 bufSize, ViChar* value) {
  // A null buffer is accepted when bufSize is 0.
  if (bufSize != 0 && value == nullptr) return IVI_ERROR_NULL_POINTER;
  if (vi == 0) {
    return guarded([&]() -> ViStatus {
      if (attributeId == IVI_ATTR_PRIMARY_ERROR || attributeId == IVI_ATTR_SECONDARY_ERROR) {
        return IVI_ERROR_TYPES_DO_NOT_MATCH;
      }
      if (attributeId != IVI_ATTR_ERROR_ELABORATION) return IVI_ERROR_INVALID_SESSION_HANDLE;
      return writeSized(threadErrorRecord().elaboration, bufSize, value);
    });
  }
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, IVI_VAL_STRING, channelName, a, instance, canonical);
    if (status == 0) status = checkReadable(*a, optionFlags);
    if (status != 0) return status;
    // Both branches name an existing string, so this binds a reference without a copy.
    const std::string& stored =
        a->errorField != ErrorField::kNone ? s.error.elaboration : a->instances[instance].value.s;
    AnyCallback read = a->callbacks[IVI_VAL_READ_CALLBACK];
    // Without a callback the text is copied straight out, which needs no
    // memory: the error texts are read so when memory ran short.
    if (read == nullptr) return writeSized(stored, bufSize, value);
    // Starts as the stored text, so a callback that never calls Ivi_SetValInStringCallback returns
    // that text.
    std::string text = stored;
    std::string cache = text;  // the callback may change the stored text while it runs
    {
      StringSlotGuard slot(s, attributeId, &text);
      status = reinterpret_cast<ReadAttrViString_CallbackPtr>(read)(s.handle, 0, canonical, attributeId, cache.c_str());
    }
    if (status < 0) return status;
    ViStatus written = writeSized(text, bufSize, value);
    // A non-zero result of copying to the buffer takes precedence over the callback's warning.
    return written != 0 ? written : status;
  });
}

ViStatus Ivi_GetCoercedValViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value,
                                  ViInt32* coercedValue) {
  // checkTyped takes a null output to mean that none is wanted, so null has to be refused here.
  // The option flags are 0, so the limit for direct user calls is not applied, but a read-only
  // attribute is still refused.
  if (coercedValue == nullptr) return IVI_ERROR_NULL_POINTER;
  return checkTyped<Int32Kind>(vi, channelName, attributeId, 0, value, coercedValue);
}

ViStatus Ivi_GetCoercedValViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value,
                                   ViReal64* coercedValue) {
  if (coercedValue == nullptr) return IVI_ERROR_NULL_POINTER;
  return checkTyped<Real64Kind>(vi, channelName, attributeId, 0, value, coercedValue);
}

ViStatus Ivi_ResetAttribute(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    // Type 0 accepts an attribute of any type; withKind below picks the matching kind from the
    // attribute itself.
    ViStatus status = locate(s, attributeId, 0, channelName, a, instance, canonical);
    if (status != 0) return status;
    if (a->flags & IVI_VAL_NOT_WRITABLE) return IVI_ERROR_ATTR_NOT_WRITABLE;
    std::list<CoercionRecord> none;
    withKind(a->type, [&](auto kind) {
      using K = decltype(kind);
      // The default is stored without check or coercion, but the write callback does run and can
      // refuse it, in which case the old instance comes back.
      status = storeAndWrite<K>(s, *a, instance, canonical, K::load(a->defaultValue), StoreMode::kReset, 0, none);
    });
    return status;
  });
}

ViStatus Ivi_DefaultCheckCallbackViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value) {
  return defaultCheckExport<Int32Kind>(vi, channelName, attributeId, value);
}

ViStatus Ivi_DefaultCheckCallbackViInt64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64 value) {
  return defaultCheckExport<Int64Kind>(vi, channelName, attributeId, value);
}

ViStatus Ivi_DefaultCheckCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value) {
  return defaultCheckExport<Real64Kind>(vi, channelName, attributeId, value);
}

ViStatus Ivi_DefaultCoerceCallbackViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value,
                                          ViInt32* coercedValue) {
  return defaultCoerceExport<Int32Kind>(vi, channelName, attributeId, value, coercedValue);
}

ViStatus Ivi_DefaultCoerceCallbackViInt64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64 value,
                                          ViInt64* coercedValue) {
  return defaultCoerceExport<Int64Kind>(vi, channelName, attributeId, value, coercedValue);
}

ViStatus Ivi_DefaultCoerceCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value,
                                           ViReal64* coercedValue) {
  return defaultCoerceExport<Real64Kind>(vi, channelName, attributeId, value, coercedValue);
}

// Ranges play no part here: zero gives VI_FALSE and any other value VI_TRUE.
ViStatus Ivi_DefaultCoerceCallbackViBoolean(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                            ViBoolean value, ViBoolean* coercedValue) {
  return defaultCoerceExport<BooleanKind>(vi, channelName, attributeId, value, coercedValue);
}

ViStatus Ivi_DefaultCompareCallbackViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                            ViReal64 coercedNewValue, ViReal64 cacheValue, ViInt32* result) {
  return withSession(vi, [&](Session& s) {
    if (result == nullptr) return IVI_ERROR_NULL_POINTER;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    ViStatus status = locate(s, attributeId, IVI_VAL_REAL64, channelName, a, instance, canonical);
    if (status != 0) return status;
    // Values equal within the attribute's compare precision give 0. Otherwise the sign follows the
    // new value: 2.0 against a cached 5.0 gives -1.
    if (sameReal(coercedNewValue, cacheValue, precisionDigits(a->comparePrecision))) {
      *result = 0;
    } else {
      *result = coercedNewValue < cacheValue ? -1 : 1;
    }
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetAttrMinMaxViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* minValue,
                                  ViInt32* maxValue, ViBoolean* hasMin, ViBoolean* hasMax) {
  return minMaxExport<Int32Kind>(vi, channelName, attributeId, minValue, maxValue, hasMin, hasMax);
}

ViStatus Ivi_GetAttrMinMaxViInt64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64* minValue,
                                  ViInt64* maxValue, ViBoolean* hasMin, ViBoolean* hasMax) {
  return minMaxExport<Int64Kind>(vi, channelName, attributeId, minValue, maxValue, hasMin, hasMax);
}

ViStatus Ivi_GetAttrMinMaxViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64* minValue,
                                   ViReal64* maxValue, ViBoolean* hasMin, ViBoolean* hasMax) {
  return minMaxExport<Real64Kind>(vi, channelName, attributeId, minValue, maxValue, hasMin, hasMax);
}

ViStatus Ivi_SetValInStringCallback(ViSession vi, ViAttr attributeId, ViConstString value) {
  return withAttribute(vi, attributeId, value != nullptr, [&](Session& s, Attribute&) {
    // Searched from the newest slot, so when reads of one attribute are nested the text goes to
    // the innermost callback.
    for (auto it = s.stringSlots.rbegin(); it != s.stringSlots.rend(); ++it) {
      if (it->id == attributeId) {
        *it->text = value;
        return VI_SUCCESS;
      }
    }
    // No string read or coerce callback of this attribute is running.
    return IVI_ERROR_INVALID_VALUE;
  });
}
