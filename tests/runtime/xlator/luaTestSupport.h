#pragma once
// Preload lists and answer readers for the Lua translator's tests.

#include <cstring>
#include <string>
#include <vector>

#include "qxjson/json.h"
#include "qxxlatorlua/embeddedScripts.h"
#include "qxxlatorlua/luaXlator.h"

namespace qxtest {

using tScripts = std::vector<const tEmbeddedScript*>;

// The lists of the two driver libraries.
inline tScripts toScripts(tEmbeddedScriptList list) { return tScripts(list.scripts, list.scripts + list.count); }
inline tScripts v22aScripts() { return toScripts(v22aPreloads()); }
inline tScripts v31xScripts() { return toScripts(v31xPreloads()); }

// A test script; `text` must outlive the translators built with it.
inline tEmbeddedScript script(const char* fileName, const char* text) {
  return {fileName, reinterpret_cast<const unsigned char*>(text), std::strlen(text)};
}

inline tScripts with(tScripts list, std::initializer_list<const tEmbeddedScript*> more) {
  list.insert(list.end(), more);
  return list;
}

inline tXlatorInterface* createLua(const tScripts& list, qxerr::Status& status,
                                   const char* settings = kLuaXlatorSettings) {
  return createLuaXlator(kLuaXlatorName, settings, {list.data(), list.size()}, &status);
}

inline std::string unescaped(const char* raw, size_t length) {
  std::vector<char> buffer(length + 1);
  char* end = jsonUnescape(raw, length, buffer.data());
  return end != nullptr ? std::string(buffer.data(), end) : "<bad escape>";
}

// A string member, "-" when missing; an array of strings joined by ",".
inline std::string member(const char* object, const char* name) {
  const char* value = jsonFindMember(object, name);
  if (value == nullptr) return "-";
  jsonValueInfo info;
  if (jsonParseValue(value, &info) == nullptr) return "<bad>";
  if (info.kind == kJsonString) return unescaped(info.start, info.length);
  if (info.kind != kJsonArray) return "<kind " + std::to_string(info.kind) + ">";
  std::string joined;
  for (const char* e = jsonFirstArrayElement(value); e != nullptr;) {
    jsonValueInfo element;
    const char* end = jsonParseValue(e, &element);
    if (!joined.empty()) joined += ",";
    joined += element.kind == kJsonString ? unescaped(element.start, element.length) : "<not a string>";
    e = jsonNextArrayElement(end);
  }
  return "[" + joined + "]";
}

// The items of the "dynamic" or "debug" list as "type|key|value".
inline std::vector<std::string> items(const std::string& answer, const char* list) {
  std::vector<std::string> out;
  const char* array = jsonFindMember(answer.c_str(), list);
  for (const char* e = jsonFirstArrayElement(array); e != nullptr;) {
    out.push_back(member(e, "type") + "|" + member(e, "key") + "|" + member(e, "value"));
    jsonValueInfo info;
    e = jsonNextArrayElement(jsonParseValue(e, &info));
  }
  return out;
}

}  // namespace qxtest
