#pragma once
// The native Lua modules of the translator state.

#include <lua5.1/lua.hpp>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

// "stdint": exact 64-bit integers, the types "u64" and "i64".
int luaopen_stdint(lua_State* state);

// "qxxlatorluautils": path variables, path expansion and the explanation-file
// searches. A failing function raises its status detail as the error message.
int luaopen_qxxlatorluautils(lua_State* state);

// The global qxmxl_unmapErrorCode: the code as a 32-bit integer, unchanged.
int qxmxlUnmapErrorCode(lua_State* state);

// Marks a translator's state as one that ran short of memory: a native
// function whose own allocation was refused calls it before it raises, since
// a script may count the failure as "not found" (nothing for another state).
void noteLuaShortage(lua_State* state) noexcept;

namespace qxxlatorlua {

// Replaces every "$<name>/" of `path` by the value of the path variable
// <name> ("" for an unknown name), scanning again from the start after each
// replacement. -52005 for a "$" without a "/" after it, and for an expansion
// that does not end (more than 64 replacements or 4095 characters).
void expandPath(const char* path, qxhtl::String& out, qxerr::Status& status) noexcept;

// The value of a path variable; "" for an unknown name.
void lookupVariable(const char* name, size_t length, qxhtl::String& out, qxerr::Status& status) noexcept;

}  // namespace qxxlatorlua
