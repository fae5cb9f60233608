/*
 * Builds an engine session with a fixed set of attributes, fills it with known values and reads
 * them back for import and export tests. The constructor creates the session and attaches the
 * recording callbacks, setAll writes the constants, and the getters fetch single values. Engine
 * calls go through require, except for the disposal, so a setup problem surfaces as an exception
 * naming the step. The recorder is shared by the whole process, which is why it is cleared at both
 * ends of a session's life.
 */
#include "impexpSession.h"

#include <stdexcept>

namespace qxtest::impexp {

namespace {

// Keeps the desired value, so a ViBoolean of 2 is stored as 2.
ViStatus keepBoolean(ViSession, ViConstString, ViAttr, ViBoolean value, ViBoolean* coerced) {
  *coerced = value;
  return VI_SUCCESS;
}

// Compares for equality with VI_SUCCESS, so a warning status throws just as an error does.
void require(ViStatus status, const char* what) {
  if (status != VI_SUCCESS) throw std::runtime_error(std::string("fixture engine call failed: ") + what);
}

}  // namespace

tEngineSession::tEngineSession() {
  // Done before the first attribute exists, so scripts and events of an earlier session cannot
  // affect this one.
  recorder.clear();
  require(Ivi_SpecificDriverNew("qxDMM", "", &vi), "new session");
  require(Ivi_AddAttributeViInt32(vi, kInt32Id, "INT32_ATTR", 7, 0, nullptr, ivitest::recordWriteInt32, nullptr),
          "ViInt32");
  require(Ivi_SetAttrCheckCallbackViInt32(vi, kInt32Id, ivitest::recordCheckInt32), "ViInt32 check");
  require(Ivi_AddAttributeViInt64(vi, kInt64Id, "INT64_ATTR", 0, 0, nullptr, nullptr, nullptr), "ViInt64");
  require(Ivi_AddAttributeViReal64(vi, kReal64Id, "REAL64_ATTR", 1.5, 0, nullptr, ivitest::recordWriteReal64,
                                   nullptr, 0),
          "ViReal64");
  require(Ivi_AddAttributeViString(vi, kStringId, "STRING_ATTR", "", 0, nullptr, ivitest::recordWriteString),
          "ViString");
  require(Ivi_AddAttributeViAddr(vi, kAddrId, "ADDR_ATTR", nullptr, 0, nullptr, nullptr), "ViAddr");
  require(Ivi_AddAttributeViSession(vi, kSessionId, "SESSION_ATTR", 0, 0, nullptr, nullptr), "ViSession");
  require(Ivi_AddAttributeViBoolean(vi, kBooleanId, "BOOLEAN_ATTR", 0, 0, nullptr, nullptr), "ViBoolean");
  require(Ivi_SetAttrCoerceCallbackViBoolean(vi, kBooleanId, keepBoolean), "ViBoolean coerce");
  // Has no callbacks and is left out of setAll, so a test can tell an untouched attribute from
  // those written.
  require(Ivi_AddAttributeViInt32(vi, kNotSetId, "NOT_SET_ATTR", 3, 0, nullptr, nullptr, nullptr), "not set");
}

tEngineSession::~tEngineSession() {
  // Disposal comes first, so anything a callback records meanwhile is cleared too.
  Ivi_Dispose(vi);
  recorder.clear();
}

void tEngineSession::setAll() {
  require(Ivi_SetAttributeViInt32(vi, "", kInt32Id, 0, kInt32Value), "set ViInt32");
  require(Ivi_SetAttributeViInt64(vi, "", kInt64Id, 0, kInt64Value), "set ViInt64");
  require(Ivi_SetAttributeViReal64(vi, "", kReal64Id, 0, kReal64Value), "set ViReal64");
  require(Ivi_SetAttributeViString(vi, "", kStringId, 0, kStringValue), "set ViString");
  // The address of this object serves as the value, so it differs between sessions and has no
  // constant in the header.
  require(Ivi_SetAttributeViAddr(vi, "", kAddrId, 0, this), "set ViAddr");
  require(Ivi_SetAttributeViSession(vi, "", kSessionId, 0, kSessionValue), "set ViSession");
  require(Ivi_SetAttributeViBoolean(vi, "", kBooleanId, 0, kBooleanValue), "set ViBoolean");
  // Drops only the events of this setup; scripts stay in force, so a write failure scripted before
  // setAll also applies to its own calls.
  recorder.events.clear();
}

// Takes an id because two attributes have this type, kInt32Id and kNotSetId.
ViInt32 tEngineSession::getInt32(ViAttr id) const {
  ViInt32 value = 0;
  require(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), "get ViInt32");
  return value;
}

ViInt64 tEngineSession::getInt64() const {
  ViInt64 value = 0;
  require(Ivi_GetAttributeViInt64(vi, "", kInt64Id, 0, &value), "get ViInt64");
  return value;
}

ViReal64 tEngineSession::getReal64() const {
  ViReal64 value = 0;
  require(Ivi_GetAttributeViReal64(vi, "", kReal64Id, 0, &value), "get ViReal64");
  return value;
}

std::string tEngineSession::getString() const {
  ViChar buffer[2048] = "";
  require(Ivi_GetAttributeViString(vi, "", kStringId, 0, sizeof buffer, buffer), "get ViString");
  // The conversion stops at the first zero byte; kStringValue has a control character and
  // non-ASCII bytes but no zero inside, so it can come back whole.
  return buffer;
}

ViSession tEngineSession::getSession() const {
  ViSession value = 0;
  require(Ivi_GetAttributeViSession(vi, "", kSessionId, 0, &value), "get ViSession");
  return value;
}

ViBoolean tEngineSession::getBoolean() const {
  ViBoolean value = 0;
  require(Ivi_GetAttributeViBoolean(vi, "", kBooleanId, 0, &value), "get ViBoolean");
  return value;
}

// Nine entries for eight attributes: kInt32Id stands first and last, and kNotSetId is listed
// although setAll skips it.
std::vector<ViInt32> tEngineSession::orderedIds() {
  return {kInt32Id, kInt64Id, kReal64Id, kStringId, kAddrId, kSessionId, kBooleanId, kNotSetId, kInt32Id};
}

}  // namespace qxtest::impexp
