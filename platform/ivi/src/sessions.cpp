// Session creation with its option string and inherent attributes,
// disposal, validity and the session lock.
#include <cstring>
#include <string_view>

#include "attributes.h"
#include "frame.h"
#include "kinds.h"
#include "qxneutral/asciiCase.h"
#include "text.h"

namespace qxivi {
namespace {

// Starts with the values that a null or empty option string gives. parseOptions overwrites only
// the fields its items name, so with a repeated key the last item wins: "Cache=0,Cache=1" leaves
// cache true.
struct OpenOptions {
  bool rangeCheck = true;
  bool queryInstrumentStatus = false;
  bool cache = true;
  bool simulate = false;
  bool recordCoercions = false;
  bool interchangeCheck = false;
  std::string driverSetup;
};

// Pairs a key with a pointer to the member it sets, so parseItem can store any of the flags
// through one expression instead of a branch per key.
struct BooleanOption {
  const char* key;
  bool OpenOptions::*field;
};

// Searched from the top, ignoring ASCII case. A key missing here is refused with
// IVI_ERROR_BAD_OPTION_NAME, so a new flag in OpenOptions cannot be set from the string until it
// has a row.
constexpr BooleanOption kBooleanOptions[] = {
    {"RangeCheck", &OpenOptions::rangeCheck},
    {"QueryInstrStatus", &OpenOptions::queryInstrumentStatus},
    {"Cache", &OpenOptions::cache},
    {"Simulate", &OpenOptions::simulate},
    {"RecordCoercions", &OpenOptions::recordCoercions},
    {"InterchangeCheck", &OpenOptions::interchangeCheck},
};

constexpr std::string_view kDriverSetupKey = "DriverSetup";

// Blanks around the text are ignored: " True " stores true, while "yes" or an empty text is an
// error and leaves `value` as it was.
ViStatus parseBoolean(std::string_view text, bool& value) {
  text = trim(text);
  if (text == "1" || qxneutral::equalsAsciiCaseless(text, "true")) {
    value = true;
  } else if (text == "0" || qxneutral::equalsAsciiCaseless(text, "false")) {
    value = false;
  } else {
    return IVI_ERROR_BAD_OPTION_VALUE;
  }
  return 0;
}

// Splits at the first "=" only, so "DriverSetup=A=1" stores "A=1". A known key without "=" is a
// bad value; an unknown key is a bad name whether or not a value follows.
ViStatus parseItem(std::string_view item, OpenOptions& options) {
  size_t equals = item.find('=');
  // Without "=" the position is npos and substr takes the whole item as the key.
  std::string_view key = trim(item.substr(0, equals));
  // Kept apart from an empty value: "DriverSetup=" stores an empty setup, but "DriverSetup" alone
  // is an error.
  bool hasValue = equals != std::string_view::npos;
  std::string_view value = hasValue ? item.substr(equals + 1) : std::string_view();
  if (qxneutral::equalsAsciiCaseless(key, kDriverSetupKey)) {
    if (!hasValue) return IVI_ERROR_BAD_OPTION_VALUE;
    // Kept as written up to the next ",": the plug-in's parser trims it.
    options.driverSetup.assign(value);
    return 0;
  }
  for (const BooleanOption& option : kBooleanOptions) {
    if (qxneutral::equalsAsciiCaseless(key, option.key)) {
      if (!hasValue) return IVI_ERROR_BAD_OPTION_VALUE;
      // Binds as options.*(option.field): the row's member pointer picks the flag that
      // parseBoolean writes.
      return parseBoolean(value, options.*option.field);
    }
  }
  return IVI_ERROR_BAD_OPTION_NAME;
}

// Comma-separated key=value items; blank items are skipped.
ViStatus parseOptions(ViConstString text, OpenOptions& options) {
  // A string_view must not be built from a null pointer, so a null option string is read as an
  // empty one.
  std::string_view rest = text == nullptr ? std::string_view() : std::string_view(text);
  // For "Simulate=1,,Cache=0" the first comma is at 10: the first pass parses "Simulate=1" and
  // drops 11 characters, the second skips the blank item, and the third parses "Cache=0" and
  // returns.
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    if (!trim(item).empty()) {
      ViStatus status = parseItem(item, options);
      // The first bad item ends the parse. Items before it have already changed `options`, so the
      // caller must not use them after an error.
      if (status != 0) return status;
    }
    // Has to come before the prefix is removed: npos + 1 wraps to 0, which would remove nothing
    // and parse the last item forever.
    if (comma == std::string_view::npos) return 0;
    rest.remove_prefix(comma + 1);
  }
}

// One row per attribute that Ivi_SpecificDriverNew adds to a new session before the session gets
// its handle.
struct InherentAttribute {
  ViAttr id;
  const char* name;
  ViInt32 type;
  ViInt32 flags;
  bool OpenOptions::*option;  // the boolean option that gives the default
  // Rows that leave this out get kNone; the three error attributes name the part of the session's
  // error record they stand for.
  ErrorField errorField = ErrorField::kNone;
};

constexpr InherentAttribute kInherentAttributes[] = {
    {IVI_ATTR_RANGE_CHECK, "IVI_ATTR_RANGE_CHECK", IVI_VAL_BOOLEAN, 0, &OpenOptions::rangeCheck},
    {IVI_ATTR_QUERY_INSTRUMENT_STATUS, "IVI_ATTR_QUERY_INSTRUMENT_STATUS", IVI_VAL_BOOLEAN, 0,
     &OpenOptions::queryInstrumentStatus},
    {IVI_ATTR_CACHE, "IVI_ATTR_CACHE", IVI_VAL_BOOLEAN, 0, &OpenOptions::cache},
    {IVI_ATTR_SIMULATE, "IVI_ATTR_SIMULATE", IVI_VAL_BOOLEAN, 0, &OpenOptions::simulate},
    {IVI_ATTR_RECORD_COERCIONS, "IVI_ATTR_RECORD_COERCIONS", IVI_VAL_BOOLEAN, 0, &OpenOptions::recordCoercions},
    {IVI_ATTR_INTERCHANGE_CHECK, "IVI_ATTR_INTERCHANGE_CHECK", IVI_VAL_BOOLEAN, 0, &OpenOptions::interchangeCheck},
    {IVI_ATTR_DRIVER_SETUP, "IVI_ATTR_DRIVER_SETUP", IVI_VAL_STRING, 0x18, nullptr},
    {IVI_ATTR_PRIMARY_ERROR, "IVI_ATTR_PRIMARY_ERROR", IVI_VAL_INT32, 0x14, nullptr, ErrorField::kPrimary},
    {IVI_ATTR_SECONDARY_ERROR, "IVI_ATTR_SECONDARY_ERROR", IVI_VAL_INT32, 0x14, nullptr, ErrorField::kSecondary},
    {IVI_ATTR_ERROR_ELABORATION, "IVI_ATTR_ERROR_ELABORATION", IVI_VAL_STRING, 0x14, nullptr, ErrorField::kElaboration},
    {IVI_ATTR_SPECIFIC_DRIVER_PREFIX, "IVI_ATTR_SPECIFIC_DRIVER_PREFIX", IVI_VAL_STRING, 0x14, nullptr},
    {IVI_ATTR_IO_RESOURCE_DESCRIPTOR, "IVI_ATTR_IO_RESOURCE_DESCRIPTOR", IVI_VAL_STRING, 0x14, nullptr},
    {IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS, "IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_GROUP_CAPABILITIES, "IVI_ATTR_GROUP_CAPABILITIES", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, "IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_INSTRUMENT_MANUFACTURER, "IVI_ATTR_INSTRUMENT_MANUFACTURER", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_INSTRUMENT_MODEL, "IVI_ATTR_INSTRUMENT_MODEL", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_VENDOR, "IVI_ATTR_SPECIFIC_DRIVER_VENDOR", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, "IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_REVISION, "IVI_ATTR_SPECIFIC_DRIVER_REVISION", IVI_VAL_STRING, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION", IVI_VAL_INT32, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION", IVI_VAL_INT32, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION",
     IVI_VAL_INT32, 0x10, nullptr},
    {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION",
     IVI_VAL_INT32, 0x10, nullptr},
};

// Members that no condition below sets stay zero or empty. `prefix` must not be null, since it is
// assigned to a std::string; Ivi_SpecificDriverNew checks it beforehand.
Value inherentDefault(const InherentAttribute& inherent, ViConstString prefix, const OpenOptions& options) {
  Value value;
  if (inherent.option != nullptr) value.i = options.*inherent.option ? VI_TRUE : VI_FALSE;
  if (inherent.id == IVI_ATTR_DRIVER_SETUP) value.s = options.driverSetup;
  if (inherent.id == IVI_ATTR_SPECIFIC_DRIVER_PREFIX) value.s = prefix;
  return value;
}

// The flag lets a caller pass one variable through several calls and hold the lock once: starting
// at VI_FALSE, the first call takes the lock and sets VI_TRUE, and a second returns without adding
// a hold. With a null flag each successful call adds a hold that needs its own unlock.
ViStatus lockWithFlag(ViSession vi, ViBoolean* callerHasLock) {
  return guarded([&]() -> ViStatus {
    // This reference keeps the session's memory while acquire waits, even if another thread
    // disposes of the session meanwhile.
    std::shared_ptr<Session> s = findSession(vi);
    if (s == nullptr) return IVI_ERROR_INVALID_SESSION_HANDLE;
    // Tested after the lookup, so a handle that is no longer registered is refused even when the
    // flag says the lock is held.
    if (callerHasLock != nullptr && *callerHasLock != VI_FALSE) return VI_SUCCESS;
    if (!s->lock.acquire()) return IVI_ERROR_INVALID_SESSION_HANDLE;
    if (callerHasLock != nullptr) *callerHasLock = VI_TRUE;
    return VI_SUCCESS;
  });
}

// The counterpart of lockWithFlag: VI_FALSE means there is nothing to release and succeeds.
// Otherwise one hold is dropped, and the flag is cleared only once that has worked.
ViStatus unlockWithFlag(ViSession vi, ViBoolean* callerHasLock) {
  return guarded([&]() -> ViStatus {
    std::shared_ptr<Session> s = findSession(vi);
    if (s == nullptr) return IVI_ERROR_INVALID_SESSION_HANDLE;
    if (callerHasLock != nullptr && *callerHasLock == VI_FALSE) return VI_SUCCESS;
    // Refused when the calling thread is not the owner, whatever the flag says; the flag then
    // keeps its value.
    if (!s->lock.release()) return IVI_ERROR_LOCK_NOT_HELD;
    if (callerHasLock != nullptr) *callerHasLock = VI_FALSE;
    return VI_SUCCESS;
  });
}

// Inputs of Ivi_GetInfoFromResourceName go into 256-byte buffers.
constexpr size_t kResourceBuffer = 256;

}  // namespace
}  // namespace qxivi

using namespace qxivi;

ViStatus Ivi_SpecificDriverNew(ViConstString driverPrefix, ViConstString optionString, ViSession* newVi) {
  // Checked alone and first, because the handle is cleared through this pointer before the prefix
  // is checked; a null prefix therefore still leaves 0 in *newVi.
  if (newVi == nullptr) return IVI_ERROR_NULL_POINTER;
  *newVi = 0;
  if (driverPrefix == nullptr) return IVI_ERROR_NULL_POINTER;
  return guarded([&]() -> ViStatus {
    OpenOptions options;
    ViStatus status = parseOptions(optionString, options);
    if (status != 0) return status;
    auto session = std::make_shared<Session>();
    // Reserved before the session has a handle, so a shortage of memory here stops the opening
    // rather than leaving an open session without room for its error text.
    session->error.elaboration.reserve(kErrorTextRoom);
    for (const InherentAttribute& inherent : kInherentAttributes) {
      status = addAttribute(*session, AttributeSpec{nullptr, inherent.id, inherent.name, inherent.type,
                                                    inherentDefault(inherent, driverPrefix, options), inherent.flags,
                                                    nullptr, nullptr, nullptr, 0, inherent.errorField});
      if (status != 0) return status;
    }
    // Comes last, so other threads cannot find the session until its attributes are complete. It
    // also fills in session->handle, which is read below; an error returned earlier leaves nothing
    // to unregister.
    status = registerSession(session);
    if (status != 0) return status;
    *newVi = session->handle;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_Dispose(ViSession vi) {
  if (vi == 0) return VI_SUCCESS;
  return guarded([&]() -> ViStatus {
    std::shared_ptr<Session> s = findSession(vi);
    // Waits for the lock; a disposal that won the race leaves nothing to do.
    if (s == nullptr || !s->lock.acquire()) return IVI_ERROR_INVALID_SESSION_HANDLE;
    // Done while this thread holds the lock: later lookups fail from here on, and the removal
    // count makes other threads drop their remembered lookup. A thread that found the session
    // earlier is turned away by its lock instead.
    unregisterSession(vi);
    // Waiters wake up to a disposed session. The memory goes with the last
    // reference, which may be an engine call further out on this thread.
    s->lock.dispose();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_ValidateSession(ViSession vi) {
  return withSession(vi, [](Session&) { return VI_SUCCESS; });
}

ViBoolean Ivi_SessionIsAvailable(ViSession vi) {
  return withSessionOr(vi, VI_FALSE, [](Session&) { return VI_TRUE; });
}

ViStatus Ivi_ApplyDefaultSetup(ViSession vi) {
  return withSession(vi, [](Session&) { return VI_SUCCESS; });
}

ViStatus Ivi_LockSession(ViSession vi, ViBoolean* callerHasLock) { return lockWithFlag(vi, callerHasLock); }

ViStatus Ivi_UnlockSession(ViSession vi, ViBoolean* callerHasLock) { return unlockWithFlag(vi, callerHasLock); }

// Shares its helper, and so the session's lock and the flag's meaning, with Ivi_LockSession: a
// hold taken through either can be released through either unlock function.
ViStatus Ivi_LockSession_Class(ViSession vi, ViBoolean* callerHasLock) { return lockWithFlag(vi, callerHasLock); }

ViStatus Ivi_UnlockSession_Class(ViSession vi, ViBoolean* callerHasLock) { return unlockWithFlag(vi, callerHasLock); }

// Passes both strings on unchanged and reports that the name is not a logical one. The output
// buffers must hold 256 bytes, as no size is passed in, and must not overlap the inputs, which are
// read after the outputs are cleared.
ViStatus Ivi_GetInfoFromResourceName(ViConstString resourceName, ViConstString optionString, ViChar* newResourceName,
                                     ViChar* newOptionString, ViBoolean* isLogicalName) {
  // Cleared before the null check, so those outputs that were given are defined even when the call
  // fails.
  if (newResourceName != nullptr) newResourceName[0] = '\0';
  if (newOptionString != nullptr) newOptionString[0] = '\0';
  if (isLogicalName != nullptr) *isLogicalName = VI_FALSE;
  if (resourceName == nullptr || newResourceName == nullptr || newOptionString == nullptr || isLogicalName == nullptr) {
    return IVI_ERROR_NULL_POINTER;
  }
  std::string_view name(resourceName);
  std::string_view options = optionString == nullptr ? std::string_view() : std::string_view(optionString);
  // A cut name or option string would open something else than asked for.
  if (name.size() >= kResourceBuffer || options.size() >= kResourceBuffer) return IVI_ERROR_INVALID_VALUE;
  // The check above leaves at most 255 characters, which with the NUL fill the buffer exactly, so
  // neither copy is cut.
  copyBounded(name, newResourceName, kResourceBuffer);
  copyBounded(options, newOptionString, kResourceBuffer);
  return VI_SUCCESS;
}
