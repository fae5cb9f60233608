// The Lua translator object and its interpreter state.
//
// Lua raises errors with longjmp, which skips C++ destructors. Everything
// that may raise runs in a protected call of a plain C function that holds
// no object with a destructor; results leave it through a context record.

#include "qxxlatorlua/luaXlator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The opener's header names lua_State without declaring it.
#include <lua5.1/lua.hpp>

#include <lua5.1/lfs.h>

#include "../xlatorFailure.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxxlatorlua/luaModules.h"

namespace {

constexpr char kUnit[] = "qxxlatorlua/qxxlatorlua";
constexpr uint32_t kAllocateLine = 112;
constexpr uint32_t kNewStateLine = 125;
constexpr uint32_t kOpenLibraryLine = 131;
constexpr uint32_t kPreloadLine = 140;
constexpr uint32_t kSetupLine = 152;
constexpr uint32_t kStaticLine = 227;
constexpr uint32_t kDynamicLine = 262;
constexpr uint32_t kDynamicCodeLine = 271;
constexpr uint32_t kCopyLine = 290;
constexpr uint32_t kNoDescriptionLine = 236;

struct tLuaLibrary {
  const char* name;
  lua_CFunction open;
};

// Opened into every state, in this order. Every library here allocates
// through the state's allocator, so a shortage raises an error its caller
// catches; lua-cjson is not among them, since it takes its buffers from
// malloc and ends the process when one is refused (the scripts use the JSON
// module written in Lua).
constexpr tLuaLibrary kLibraries[] = {
    {"", luaopen_base},
    {"package", luaopen_package},
    {"table", luaopen_table},
    {"io", luaopen_io},
    {"os", luaopen_os},
    {"string", luaopen_string},
    {"math", luaopen_math},
    {"debug", luaopen_debug},
    {"lfs", luaopen_lfs},
    {"stdint", luaopen_stdint},
    {"qxxlatorluautils", luaopen_qxxlatorluautils},
};

lua_State* stateOf(tXlatorInterface* translator) { return static_cast<lua_State*>(translator->state); }

// Where a state's memory comes from, and whether the state ever ran short.
// A state that ran short may hold work a shortage left half done, which a
// script cannot tell from a real answer: a module whose loading failed stays
// marked as failed in package.loaded, and the scripts remember a module they
// could not require and count a search that failed as "not found". Such a
// state gives no more answers and is never kept.
struct tStateMemory {
  tLuaAllocate allocate;  // null: the C library's realloc and free
  void* user;
  tKeptLuaState* home;  // where the state goes when its translator is destroyed; null: closed then
  bool ranShort;
};

void* trackedAllocate(void* user, void* block, size_t oldSize, size_t newSize) {
  auto& memory = *static_cast<tStateMemory*>(user);
  if (newSize == 0) {
    if (memory.allocate != nullptr) return memory.allocate(memory.user, block, oldSize, 0);
    std::free(block);
    return nullptr;
  }
  void* result =
      memory.allocate != nullptr ? memory.allocate(memory.user, block, oldSize, newSize) : std::realloc(block, newSize);
  if (result == nullptr) memory.ranShort = true;
  return result;
}

// The record of a state built here; null for any other.
tStateMemory* memoryOf(lua_State* state) {
  void* user = nullptr;
  return lua_getallocf(state, &user) == trackedAllocate ? static_cast<tStateMemory*>(user) : nullptr;
}

bool ranShort(lua_State* state) {
  const tStateMemory* memory = memoryOf(state);
  return memory != nullptr && memory->ranShort;
}

const char* messageOf(lua_State* state) {
  const char* message = lua_tostring(state, -1);
  return message != nullptr ? message : "(error object is not a string)";
}

// `code` with {"qxxlatorlua_debug":{"debug":debug}}.
void failXlator(qxerr::Status& status, int32_t code, const char* errorConstant, uint32_t line, const char* debug) {
  qxxlator::setXlatorError(status, code, errorConstant, kUnit, line)
      .beginObject("qxxlatorlua_debug")
      .addString("debug", debug)
      .endObject();
}

// -52003 with the interpreter's failure; returns a writer inside
// "qxxlatorlua_debug" after its "debug" member (null when not taken).
tElaborationWriter failLua(qxerr::Status& status, uint32_t line, int luaCode, const char* message, const char* debug) {
  tElaborationWriter writer =
      qxxlator::setXlatorError(status, qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, kUnit, line);
  writer.beginObject("internal_error")
      .addString("api", "lua")
      .addInt32("code", luaCode)
      .addString("string", message)
      .endObject();
  return writer.beginObject("qxxlatorlua_debug").addString("debug", debug);
}

// ---- Protected steps (no objects with destructors below this line) ----------

// Debian's opener of lfs does not fill package.loaded, and require
// then fails with the empty search paths: every opener's result is stored.
int openLibrary(lua_State* state) {
  const auto* library = static_cast<const tLuaLibrary*>(lua_touserdata(state, 1));
  lua_pushcfunction(state, library->open);
  lua_pushstring(state, library->name);
  lua_call(state, 1, 1);
  if (library->name[0] == '\0') return 0;
  if (lua_isnil(state, -1)) {
    lua_pop(state, 1);
    lua_pushboolean(state, 1);
  }
  luaL_findtable(state, LUA_REGISTRYINDEX, "_LOADED", 16);
  lua_pushvalue(state, -2);
  lua_setfield(state, -2, library->name);
  return 0;
}

struct tPreloadContext {
  const tEmbeddedScriptList* scripts;
  int firstFailure;  // the interpreter's code of the first script that did not compile
};

// The module name: the file name without its last extension, for ".lua"
// and ".luac" only; 0 for other names.
size_t moduleNameLength(const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  if (dot == nullptr || (std::strcmp(dot, ".lua") != 0 && std::strcmp(dot, ".luac") != 0)) return 0;
  return static_cast<size_t>(dot - fileName);
}

// Compiles every script into package.preload; a script that does not compile
// is reported and skipped, and the step then fails with the first message.
int preloadScripts(lua_State* state) {
  auto* context = static_cast<tPreloadContext*>(lua_touserdata(state, 1));
  lua_getglobal(state, "package");
  lua_getfield(state, -1, "preload");
  int preload = lua_gettop(state);
  int firstMessage = 0;
  for (size_t i = 0; i < context->scripts->count; ++i) {
    const tEmbeddedScript& script = *context->scripts->scripts[i];
    size_t nameLength = moduleNameLength(script.fileName);
    if (nameLength == 0) continue;
    int code = luaL_loadbuffer(state, reinterpret_cast<const char*>(script.bytes), script.length, script.fileName);
    if (code != 0) {
      std::fprintf(stderr, "ERROR: Failed to load \"%s\": %s\n", script.fileName, messageOf(state));
      if (firstMessage == 0) {
        firstMessage = lua_gettop(state);
        context->firstFailure = code;
      } else {
        lua_pop(state, 1);
      }
      continue;
    }
    lua_pushlstring(state, script.fileName, nameLength);
    lua_insert(state, -2);
    lua_settable(state, preload);
  }
  if (firstMessage == 0) return 0;
  lua_pushvalue(state, firstMessage);
  return lua_error(state);
}

struct tSetupContext {
  const char* name;
  const char* settings;
};

int setupEnvironment(lua_State* state) {
  const auto* context = static_cast<const tSetupContext*>(lua_touserdata(state, 1));
  lua_register(state, "qxmxl_unmapErrorCode", qxmxlUnmapErrorCode);
  lua_getglobal(state, "require");
  lua_pushstring(state, "qxxlatorlua");
  lua_call(state, 1, 0);
  lua_getglobal(state, "qxxlatorlua_setupEnv");
  lua_pushstring(state, context->name);
  lua_pushstring(state, context->settings);
  lua_call(state, 2, 0);
  return 0;
}

enum class tResultKind { kNone, kText, kNumber };

struct tCallContext {
  const char* function = nullptr;  // of the module qxxlatorlua_xlator
  int32_t code = 0;
  const char* statusJson = nullptr;
  int32_t language = 0;
  int32_t environment = 0;
  const char* format = nullptr;
  bool dynamic = false;
  tXlatorAllocate allocate = nullptr;
  void* user = nullptr;
  qxerr::Status* status = nullptr;
  int callFailure = 0;  // the interpreter's code of a failed script call
  tResultKind kind = tResultKind::kNone;
  char* text = nullptr;
  lua_Number number = 0;
};

// The copy of the script's text, from the caller's allocator.
void copyResult(lua_State* state, tCallContext& context) {
  size_t length = 0;
  const char* text = lua_tolstring(state, -1, &length);
  if (text == nullptr) luaL_error(state, "%s returned no text", context.function);
  context.kind = tResultKind::kText;
  auto* copy = static_cast<char*>(context.allocate(nullptr, length + 1, context.user, context.status));
  if (copy == nullptr || context.status->isError()) {
    if (copy != nullptr) context.allocate(copy, 0, context.user, context.status);
    context.text = nullptr;
    return;
  }
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  context.text = copy;
}

int callXlator(lua_State* state) {
  auto* context = static_cast<tCallContext*>(lua_touserdata(state, 1));
  lua_getglobal(state, "qxxlatorlua_errHandler");
  int handler = 0;
  if (lua_isfunction(state, -1)) {
    handler = lua_gettop(state);
  } else {
    lua_pop(state, 1);
  }
  lua_getglobal(state, "qxxlatorlua_xlator");
  lua_getfield(state, -1, context->function);
  lua_remove(state, -2);
  int arguments = 3;
  if (context->dynamic) {
    lua_pushstring(state, context->statusJson);
    lua_pushinteger(state, context->language);
    lua_pushinteger(state, context->environment);
    lua_pushstring(state, context->format);
    arguments = 4;
  } else {
    lua_pushinteger(state, context->code);
    lua_pushinteger(state, context->language);
    lua_pushinteger(state, context->environment);
  }
  int code = lua_pcall(state, arguments, 1, handler);
  if (code != 0) {
    context->callFailure = code;
    return lua_error(state);
  }
  // No static description is known: the caller reports that.
  if (!context->dynamic && lua_isnil(state, -1)) return 0;
  if (context->dynamic && lua_type(state, -1) == LUA_TNUMBER) {
    context->kind = tResultKind::kNumber;
    context->number = lua_tonumber(state, -1);
    return 0;
  }
  copyResult(state, *context);
  return 0;
}

// ---- Native side ------------------------------------------------------------

int32_t toStatusCode(lua_Number number) {
  if (!std::isfinite(number) || number < -2147483648.0 || number > 4294967295.0) return qxrt::kSoftwareFault;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(number)));
}

// -52000: the state ran short of memory during the call or before.
void failShort(qxerr::Status& status, uint32_t line) {
  failXlator(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, line, "lua ran short of memory");
}

char* runCall(tXlatorInterface* translator, tCallContext& context, uint32_t failLine, const char* failDebug) {
  lua_State* state = stateOf(translator);
  if (ranShort(state)) {
    failShort(*context.status, failLine);
    return nullptr;
  }
  int code = lua_cpcall(state, callXlator, &context);
  if (ranShort(state)) {
    if (code != 0) lua_pop(state, 1);
    if (context.text != nullptr) context.allocate(context.text, 0, context.user, context.status);
    context.text = nullptr;
    context.kind = tResultKind::kNone;
    failShort(*context.status, failLine);
    return nullptr;
  }
  if (code != 0) {
    failLua(*context.status, failLine, context.callFailure != 0 ? context.callFailure : code, messageOf(state),
            failDebug)
        .endObject();
    lua_pop(state, 1);
    return nullptr;
  }
  if (context.kind == tResultKind::kText && context.text == nullptr && !context.status->isError()) {
    failXlator(*context.status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kCopyLine, "allocate failed");
  }
  return context.text;
}

char* luaGetStaticDesc(tXlatorInterface* translator, int32_t code, int32_t flags, tXlatorAllocate allocate, void* user,
                       qxerr::Status* status) {
  if (status == nullptr || status->isError() || translator == nullptr || allocate == nullptr) return nullptr;
  tCallContext context{.function = "getStaticDesc",
                       .code = code,
                       .language = xlatorLanguage(flags),
                       .environment = xlatorEnvironment(flags),
                       .allocate = allocate,
                       .user = user,
                       .status = status};
  char* text = runCall(translator, context, kStaticLine, "failed to get static desc");
  if (context.kind != tResultKind::kNone || status->isError()) return text;
  // A code without a description fails as the default translator's does, so
  // its caller says what it knows of the code instead.
  qxxlator::setXlatorError(*status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit,
                           kNoDescriptionLine)
      .beginObject("qxxlatorlua_debug")
      .addString("debug", "no description of the code")
      .addInt32("code", code)
      .endObject();
  return nullptr;
}

char* luaGetDynamicDesc(tXlatorInterface* translator, const char* statusJson, int32_t flags, const char* format,
                        tXlatorAllocate allocate, void* user, qxerr::Status* status) {
  if (status == nullptr || status->isError() || translator == nullptr || allocate == nullptr) return nullptr;
  tCallContext context{.function = "getDynamicDesc",
                       .statusJson = statusJson,
                       .language = xlatorLanguage(flags),
                       .environment = xlatorEnvironment(flags),
                       .format = format,
                       .dynamic = true,
                       .allocate = allocate,
                       .user = user,
                       .status = status};
  char* text = runCall(translator, context, kDynamicLine, "failed to get dynamic desc");
  if (context.kind != tResultKind::kNumber) return text;
  int32_t result = toStatusCode(context.number);
  if (result == 0) return nullptr;
  tApalSourceLocation where{kUnit, kDynamicCodeLine, qxrt::kComponent, nullptr};
  if (status->setCodeAt(result, where, nullptr)) {
    tElaborationWriter(*status)
        .beginObject("qxxlatorlua_debug")
        .addString("debug", "failed to get dynamic desc")
        .endObject();
  }
  return nullptr;
}

void closeState(lua_State* state) {
  tStateMemory* memory = memoryOf(state);
  lua_close(state);
  delete memory;
}

// Closes a state whose libraries did not all open. An io library stopped
// between making a standard stream's handle and giving it the handle's
// no-close environment leaves the handle closing its stream when collected,
// which would close the process's own stdin or stdout (and later whatever
// took that descriptor): the handles' finalizer goes first. Nothing here
// allocates (every string named exists already, and only an existing field
// is written), so it cannot raise on a state out of memory; the collector is
// stopped first, since a step of it, which pushing a string may run, may
// allocate (and raise, unprotected here) and run that finalizer.
void closeUnbuiltState(lua_State* state) {
  lua_gc(state, LUA_GCSTOP, 0);
  lua_pushnil(state);
  while (lua_next(state, LUA_REGISTRYINDEX) != 0) {
    const bool handles = lua_type(state, -2) == LUA_TSTRING &&
                         std::strcmp(lua_tostring(state, -2), LUA_FILEHANDLE) == 0 && lua_istable(state, -1);
    if (handles) {
      lua_pushstring(state, "__gc");
      lua_rawget(state, -2);
      const bool finalized = !lua_isnil(state, -1);
      lua_pop(state, 1);
      if (finalized) {
        lua_pushstring(state, "__gc");
        lua_pushnil(state);
        lua_rawset(state, -3);
      }
      lua_pop(state, 2);
      break;
    }
    lua_pop(state, 1);
  }
  closeState(state);
}

int collectGarbage(lua_State* state) {
  lua_gc(state, LUA_GCCOLLECT, 0);
  return 0;
}

// A state its last translator is done with: kept for the next one when it
// has a home and never ran short, else closed. A kept state holds no garbage
// of its translator's calls, so a host's heap is the same after every text.
// (A collection may allocate, and raise when refused: it runs protected.)
void releaseState(lua_State* state) {
  tStateMemory* memory = memoryOf(state);
  const bool keeps = memory != nullptr && memory->home != nullptr && !memory->ranShort;
  if (keeps && lua_cpcall(state, collectGarbage, nullptr) == 0 && !memory->ranShort && memory->home->keep(state)) {
    return;
  }
  closeState(state);
}

void destroyLuaXlator(tXlatorInterface* translator) {
  if (translator == nullptr) return;
  if (translator->state != nullptr) releaseState(stateOf(translator));
  delete translator;
}

// The state with its libraries, preloads and environment; null with the
// failure in the status.
lua_State* buildState(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                      tLuaAllocate allocate, void* user, tKeptLuaState* home, qxerr::Status& status) {
  auto* memory = new (std::nothrow) tStateMemory{allocate, user, home, false};
  lua_State* state = memory != nullptr ? lua_newstate(trackedAllocate, memory) : nullptr;
  if (state == nullptr) {
    delete memory;
    failXlator(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kNewStateLine, "failed to create lua state");
    return nullptr;
  }
  for (const tLuaLibrary& library : kLibraries) {
    int code = lua_cpcall(state, openLibrary, const_cast<tLuaLibrary*>(&library));
    if (code != 0) {
      failLua(status, kOpenLibraryLine, code, messageOf(state), "failed to load lua lib")
          .addString("lib", library.name)
          .endObject();
      closeUnbuiltState(state);
      return nullptr;
    }
  }
  tPreloadContext preload{&preloads, 0};
  int code = lua_cpcall(state, preloadScripts, &preload);
  if (code != 0) {
    failLua(status, kPreloadLine, preload.firstFailure != 0 ? preload.firstFailure : code, messageOf(state),
            "failed to add embedded modules to preload table")
        .endObject();
    closeState(state);
    return nullptr;
  }
  tSetupContext setup{name, settings};
  code = lua_cpcall(state, setupEnvironment, &setup);
  if (code != 0) {
    failLua(status, kSetupLine, code, messageOf(state), "lua setupEnv failed")
        .addString("name", name)
        .addString("registrationInfo", settings)
        .endObject();
    closeState(state);
    return nullptr;
  }
  return state;
}

// The translator object, its state not yet set; null with -52000 in the
// status when it cannot be had (a null without an error would read as
// "nothing to translate").
tXlatorInterface* newTranslator(qxerr::Status& status) {
  auto* translator = new (std::nothrow)
      tXlatorInterface{kXlatorInterfaceSize, destroyLuaXlator, luaGetStaticDesc, luaGetDynamicDesc, nullptr};
  if (translator == nullptr) {
    failXlator(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kAllocateLine, "failed to allocate translator");
  }
  return translator;
}

}  // namespace

void noteLuaShortage(lua_State* state) noexcept {
  if (tStateMemory* memory = memoryOf(state)) memory->ranShort = true;
}

tKeptLuaState::~tKeptLuaState() {
  if (lua_State* state = take()) closeState(state);
}

tXlatorInterface* createLuaXlator(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                  qxerr::Status* status) noexcept {
  return createLuaXlatorWith(name, settings, preloads, nullptr, nullptr, status);
}

tXlatorInterface* createLuaXlatorWith(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                      tLuaAllocate allocate, void* user, qxerr::Status* status) noexcept {
  if (status == nullptr || status->isError()) return nullptr;
  tXlatorInterface* translator = newTranslator(*status);
  if (translator == nullptr) return nullptr;
  lua_State* state = buildState(name != nullptr ? name : "", settings != nullptr ? settings : "{}", preloads, allocate,
                                user, nullptr, *status);
  if (state == nullptr) {
    delete translator;
    return nullptr;
  }
  translator->state = state;
  return translator;
}

tXlatorInterface* createKeptLuaXlator(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                      tKeptLuaState& kept, qxerr::Status* status) noexcept {
  if (status == nullptr || status->isError()) return nullptr;
  tXlatorInterface* translator = newTranslator(*status);
  if (translator == nullptr) return nullptr;
  lua_State* state = kept.take();
  if (state == nullptr) {
    state = buildState(name != nullptr ? name : "", settings != nullptr ? settings : "{}", preloads, nullptr, nullptr,
                       &kept, *status);
  }
  if (state == nullptr) {
    delete translator;
    return nullptr;
  }
  translator->state = state;
  return translator;
}
