#pragma once
// The translator "mxlator_qxDMM", whose logic runs in embedded Lua scripts.
// One object owns one interpreter state; its operations must not run on two
// threads at once.

#include <cstddef>

#include "qxxlatormgr/xlatorInterface.h"
#include "qxxlatorlua/embeddedScript.h"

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
