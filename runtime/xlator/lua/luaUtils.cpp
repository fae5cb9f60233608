// The native module "qxxlatorluautils" and the global qxmxl_unmapErrorCode.
//
// Lua raises errors with longjmp, which skips C++ destructors: every function
// does its work in an inner scope, hands its result or the error message to
// Lua there in a protected call (a refused allocation ends that call, not the
// scope that owns the text), and pushes or raises it only after the scope has
// ended.

#include <cmath>
#include <cstring>
#include <iterator>

#include "../xlatorFailure.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/stdpath.h"
#include "qxxlator/explanationFiles.h"
#include "qxxlatorlua/luaModules.h"

namespace {

constexpr char kUnit[] = "qxxlatorlua/qxxlatorluautils";
constexpr uint32_t kPathInvalidLine = 96;
constexpr uint32_t kExpansionLine = 107;

// An expansion that still holds a "$" after this many replacements, or grows
// beyond a path's length, never ends (a value that names a variable).
constexpr size_t kMaxSubstitutions = 64;
constexpr size_t kMaxExpandedPath = 4095;

struct tPathVariable {
  const char* name;
  void (*value)(qxhtl::String& out, qxerr::Status& status) noexcept;
};

constexpr tPathVariable kPathVariables[] = {
    {"_qxShared32Dir", qxShared32Dir},
    {"_multiarchlibdir", stdpathMultiarchLibDir},
    {"_qxSharedDir", qxSharedDir},
    {"_commonAppDataDir", commonAppDataDir},
    {"_tempDir", tempDir},
};

// A code from a script as the 32-bit integer it stands for.
int32_t toCode(lua_Number number) {
  if (!std::isfinite(number)) return 0;
  double truncated = std::trunc(number);
  if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(truncated)));
}

int32_t checkCode(lua_State* state, int index) { return toCode(luaL_checknumber(state, index)); }

// What a function gives its script: a text (null: nil), raised as the error
// or returned.
struct tOutcome {
  const char* text;
  size_t size;
  bool raise;
};

// The registry slot an outcome waits in between the two steps below.
constexpr char kOutcomeKey[] = "qxxlatorluautils.outcome";

// The status detail when the status holds an error, else the text, or nil
// for an empty text when `emptyIsNil`.
tOutcome outcomeOf(const qxerr::Status& status, const qxhtl::String& text, bool emptyIsNil) {
  if (status.isError()) {
    const char* detail = status.detail != nullptr ? status.detail : "{}";
    return {detail, std::strlen(detail), true};
  }
  if (emptyIsNil && text.empty()) return {nullptr, 0, false};
  return {text.c_str(), text.size(), false};
}

int storeOutcome(lua_State* state) {
  const auto& outcome = *static_cast<const tOutcome*>(lua_touserdata(state, 1));
  if (outcome.text == nullptr) {
    lua_pushnil(state);
  } else {
    lua_pushlstring(state, outcome.text, outcome.size);
  }
  lua_setfield(state, LUA_REGISTRYINDEX, kOutcomeKey);
  return 0;
}

// Copies the outcome into Lua while its text is still owned; 0, or Lua's
// code with its error object pushed.
int keepOutcome(lua_State* state, const tOutcome& outcome) {
  return lua_cpcall(state, storeOutcome, const_cast<tOutcome*>(&outcome));
}

// Once the owners are gone: pushes the kept outcome and returns or raises it,
// or raises what kept it from being kept.
int giveOutcome(lua_State* state, int kept, bool raise) {
  if (kept != 0) return lua_error(state);
  lua_getfield(state, LUA_REGISTRYINDEX, kOutcomeKey);
  lua_pushnil(state);
  lua_setfield(state, LUA_REGISTRYINDEX, kOutcomeKey);
  return raise ? lua_error(state) : 1;
}

// Keeps the outcome of `status` and `text`; sets `raise`.
int keepOutcome(lua_State* state, const qxerr::Status& status, const qxhtl::String& text, bool emptyIsNil,
                bool& raise) {
  if (status.code == qxrt::kMemoryFull) noteLuaShortage(state);
  tOutcome outcome = outcomeOf(status, text, emptyIsNil);
  raise = outcome.raise;
  return keepOutcome(state, outcome);
}

int mbsToUtf8(lua_State* state) {
  // The explanation files are read as UTF-8 already.
  lua_settop(state, 2);
  return 1;
}

int lookupVariable(lua_State* state) {
  size_t length = 0;
  const char* name = luaL_checklstring(state, 2, &length);
  bool raise = false;
  int kept = 0;
  {
    qxerr::Status status;
    qxhtl::String value;
    qxxlatorlua::lookupVariable(name, length, value, status);
    kept = keepOutcome(state, status, value, false, raise);
  }
  return giveOutcome(state, kept, raise);
}

int expandPath(lua_State* state) {
  const char* path = luaL_checkstring(state, 2);
  bool raise = false;
  int kept = 0;
  {
    qxerr::Status status;
    qxhtl::String expanded;
    qxxlatorlua::expandPath(path, expanded, status);
    kept = keepOutcome(state, status, expanded, false, raise);
  }
  return giveOutcome(state, kept, raise);
}

int convertLangToDir(lua_State* state) {
  int32_t language = checkCode(state, 1);
  bool raise = false;
  int kept = 0;
  {
    qxerr::Status status;
    const char* name = languageDirName(language, status);
    tOutcome outcome{name, name != nullptr ? std::strlen(name) : 0, false};
    if (status.code == qxrt::kMemoryFull) noteLuaShortage(state);
    if (status.isError()) outcome = outcomeOf(status, qxhtl::String(), false);
    raise = outcome.raise;
    kept = keepOutcome(state, outcome);
  }
  return giveOutcome(state, kept, raise);
}

int findErrorDescriptionFromErrorsDir(lua_State* state) {
  const char* errorsDir = luaL_checkstring(state, 1);
  int32_t code = checkCode(state, 2);
  int32_t language = checkCode(state, 3);
  bool raise = false;
  int kept = 0;
  {
    qxerr::Status status;
    qxhtl::String text;
    findDescriptionInErrorsDir(errorsDir, code, language, text, status);
    kept = keepOutcome(state, status, text, true, raise);
  }
  return giveOutcome(state, kept, raise);
}

// Also serves findErrorDescriptionFromFile, which searches the directory too.
int findErrorDescriptionFromDir(lua_State* state) {
  const char* directory = luaL_checkstring(state, 1);
  int32_t code = checkCode(state, 2);
  bool raise = false;
  int kept = 0;
  {
    qxerr::Status status;
    qxhtl::String text;
    findDescriptionInDir(directory, code, text, status);
    kept = keepOutcome(state, status, text, true, raise);
  }
  return giveOutcome(state, kept, raise);
}

}  // namespace

namespace qxxlatorlua {

void lookupVariable(const char* name, size_t length, qxhtl::String& out, qxerr::Status& status) noexcept {
  out.clear();
  for (const tPathVariable& variable : kPathVariables) {
    if (std::strlen(variable.name) == length && std::memcmp(variable.name, name, length) == 0) {
      variable.value(out, status);
      return;
    }
  }
}

void expandPath(const char* path, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (!out.assign(path, status)) return;
  for (size_t substitutions = 0;; ++substitutions) {
    const char* text = out.c_str();
    const char* dollar = std::strchr(text, '$');
    if (dollar == nullptr) return;
    const char* slash = std::strchr(dollar + 1, '/');
    if (slash == nullptr) {
      qxxlator::beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit,
                                 kPathInvalidLine)
          .addString("qxxlatordll", "plugin dll path invalid")
          .addString("dllPath", path)
          .endObject();
      return;
    }
    qxhtl::String value;
    lookupVariable(dollar + 1, static_cast<size_t>(slash - dollar - 1), value, status);
    if (status.isError()) return;
    size_t expandedLength = out.size() - static_cast<size_t>(slash - dollar) + value.size();
    if (substitutions == kMaxSubstitutions || expandedLength > kMaxExpandedPath) {
      qxxlator::beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit,
                                 kExpansionLine)
          .addString("qxxlatordll", "path expansion does not end")
          .addString("dllPath", path)
          .endObject();
      return;
    }
    qxhtl::String expanded;
    expanded.assign(text, dollar, status);
    expanded.append(value.c_str(), value.c_str() + value.size(), status);
    expanded.append(slash, status);
    if (status.isError()) return;
    out.swap(expanded);
  }
}

}  // namespace qxxlatorlua

int qxmxlUnmapErrorCode(lua_State* state) {
  lua_pushnumber(state, checkCode(state, 1));
  return 1;
}

int luaopen_qxxlatorluautils(lua_State* state) {
  static const luaL_Reg kFunctions[] = {
      {"mbsToUtf8", mbsToUtf8},
      {"lookupVariable", lookupVariable},
      {"expandPath", expandPath},
      {"convertLangToDir", convertLangToDir},
      {"findErrorDescriptionFromErrorsDir", findErrorDescriptionFromErrorsDir},
      {"findErrorDescriptionFromDir", findErrorDescriptionFromDir},
      {"findErrorDescriptionFromFile", findErrorDescriptionFromDir},
      {nullptr, nullptr},
  };
  luaL_register(state, "qxxlatorluautils", kFunctions);
  return 1;
}
