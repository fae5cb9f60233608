/*
 * Supplies engine callbacks that log what they were called with and answer as a test scripted
 * them. Each looks up the script of its attribute id in the one shared Recorder, appends a text
 * event, applies any scripted value or hook, and returns the scripted status. Tests compare the
 * event texts, so their wording and number format are part of the contract.
 */
#include "iviRecorder.h"

#include <cctype>
#include <cstdio>

namespace ivitest {

Recorder& Recorder::get() {
  static Recorder recorder;
  return recorder;
}

// Fifteen significant digits: 7 gives "7", and 2083.0322947900847 gives "2083.03229479008", so
// values differing only beyond that look alike in the events.
std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

namespace {

Script& scriptOf(ViAttr id) { return Recorder::get().scripts[id]; }

void record(const std::string& event) { Recorder::get().events.push_back(event); }

// The stored value as the write callback sees it (kInt has no read callback).
std::string storedSuffix(ViSession vi, ViAttr id) {
  // The status of the read is ignored; starting from 0 keeps the event text defined if the engine
  // stores nothing.
  ViInt32 value = 0;
  Ivi_GetAttributeViInt32(vi, "", id, 0, &value);
  return " stored " + number(value);
}

template <class T>
ViStatus coerceNumber(ViAttr id, T value, T* coerced) {
  Script& script = scriptOf(id);
  record("coerce " + number(value));
  // Without a coerceTo hook *coerced is left untouched. With one, the result passes through
  // double, so 2.7 becomes 2 for a ViInt32.
  if (script.coerceTo) *coerced = static_cast<T>(script.coerceTo(static_cast<double>(value)));
  return script.coerce;
}

template <class T>
ViStatus readNumber(ViAttr id, T* value) {
  Script& script = scriptOf(id);
  // Logged before the scripted value replaces it, so the event shows what the engine passed in.
  record("read " + number(static_cast<double>(*value)));
  if (script.readValue) *value = static_cast<T>(script.readValue());
  return script.read;
}

}  // namespace

ViStatus recordCheckInt32(ViSession, ViConstString, ViAttr id, ViInt32 value) {
  record("check " + number(value));
  return scriptOf(id).check;
}

ViStatus recordCoerceInt32(ViSession, ViConstString, ViAttr id, ViInt32 value, ViInt32* coerced) {
  return coerceNumber(id, value, coerced);
}

ViStatus recordWriteInt32(ViSession vi, ViSession, ViConstString, ViAttr id, ViInt32 value) {
  Script& script = scriptOf(id);
  record("write " + number(value) + storedSuffix(vi, id));
  // The event is already logged, so events caused by the hook follow it. The status is read
  // afterwards, which lets the hook still change it.
  if (script.duringWrite) script.duringWrite(vi);
  return script.write;
}

ViStatus recordWriteReal64(ViSession vi, ViSession, ViConstString, ViAttr id, ViReal64 value) {
  Script& script = scriptOf(id);
  record("write " + number(value));
  if (script.duringWrite) script.duringWrite(vi);
  return script.write;
}

ViStatus recordReadReal64(ViSession, ViSession, ViConstString, ViAttr id, ViReal64* value) {
  return readNumber(id, value);
}

ViStatus recordWriteString(ViSession vi, ViSession, ViConstString, ViAttr id, ViConstString value) {
  Script& script = scriptOf(id);
  record(std::string("write ") + value);
  if (script.duringWrite) script.duringWrite(vi);
  return script.write;
}

ViStatus recordReadString(ViSession vi, ViSession, ViConstString, ViAttr id, ViConstString cacheValue) {
  Script& script = scriptOf(id);
  record(std::string("read ") + cacheValue);
  // An empty readText means no value is supplied, so a script cannot make this callback deliver an
  // empty string.
  if (!script.readText.empty()) Ivi_SetValInStringCallback(vi, id, script.readText.c_str());
  return script.read;
}

ViStatus recordCoerceString(ViSession vi, ViConstString, ViAttr id, ViConstString value) {
  record(std::string("coerce ") + value);
  std::string upper = value;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 0x7f can be as plain char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Ivi_SetValInStringCallback(vi, id, upper.c_str());
  return scriptOf(id).coerce;
}

}  // namespace ivitest
