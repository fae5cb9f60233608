#pragma once
// The translator "mxlator_qxDMM", whose logic runs in embedded Lua scripts.
// One object owns one interpreter state; its operations must not run on two
// threads at once.

#include <atomic>
#include <cstddef>

#include "qxxlatormgr/xlatorInterface.h"
#include "qxxlatorlua/embeddedScript.h"

struct lua_State;

inline constexpr char kLuaXlatorName[] = "mxlator_qxDMM";

#define QX_LUA_XLATOR_DRIVER "qxDMM"
// Registration settings: a fixed head, the driver name and a fixed tail.
inline constexpr char kLuaXlatorSettings[] =
    "{\"qxxlatorlua_xlator\":\"mxlator\",\"qxxlatorlua_settings\":{\"driverName\":\"" QX_LUA_XLATOR_DRIVER
    "\",\"qxSharedErrorsDir\":\"$_qxShared32Dir/errors\",\"MWErrorsDir\":\"$_qxShared32Dir/mwerrors\"}}";
#undef QX_LUA_XLATOR_DRIVER

// Builds the interpreter state with the standard libraries, LuaFileSystem,
// stdint and qxxlatorluautils, preloads `preloads` and runs the
// environment set-up of the scripts. Null, with the failure in the status,
// when any step fails; nothing when the status already holds an error.
// A call during which the state ran short of memory (the interpreter's or a
// native function's) fails with -52000 and gives no answer, as does every
// later call of that translator.
tXlatorInterface* createLuaXlator(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                  qxerr::Status* status) noexcept;

// Memory of an interpreter state, in the form of Lua's allocator: (user, block,
// old size, new size); a new size of 0 frees the block. A growth may be
// refused with null; a shrink never fails.
using tLuaAllocate = void* (*)(void* user, void* block, size_t oldSize, size_t newSize);

// createLuaXlator with the state's memory from `allocate` (with `user`), which
// must outlive the translator; the state of createLuaXlator uses the C
// library's realloc and free.
tXlatorInterface* createLuaXlatorWith(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                      tLuaAllocate allocate, void* user, qxerr::Status* status) noexcept;

// The interpreter state the translators of one registration share, one
// translator at a time: building one costs thousands of allocations and
// compiles every script. A translator takes the state when it is made (and
// builds one when none is kept, or while another translator holds it) and
// gives it back when it is destroyed, unless the state ran short of memory;
// a second state given back while one is kept is closed. An object lives at
// namespace scope; at exit, or when its library unloads, it closes the state
// it keeps.
class tKeptLuaState {
 public:
  constexpr tKeptLuaState() noexcept = default;
  ~tKeptLuaState();
  tKeptLuaState(const tKeptLuaState&) = delete;
  tKeptLuaState& operator=(const tKeptLuaState&) = delete;

  // The state kept, now the caller's; null when none is.
  lua_State* take() noexcept { return _state.exchange(nullptr, std::memory_order_acq_rel); }
  // Keeps `state` when none is kept; false, the state still the caller's,
  // otherwise.
  bool keep(lua_State* state) noexcept {
    lua_State* none = nullptr;
    return _state.compare_exchange_strong(none, state, std::memory_order_acq_rel);
  }

 private:
  std::atomic<lua_State*> _state{nullptr};
};

// createLuaXlator with the state `kept` holds, or a new one that goes there
// when the translator is destroyed. Every translator made with one `kept`
// must be made with the same name, settings and preloads.
tXlatorInterface* createKeptLuaXlator(const char* name, const char* settings, const tEmbeddedScriptList& preloads,
                                      tKeptLuaState& kept, qxerr::Status* status) noexcept;
