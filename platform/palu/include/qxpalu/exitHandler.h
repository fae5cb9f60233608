#pragma once
// Exit handlers of the platform layer: functions that run when the library
// that registered them unloads, or when the process exits, whichever comes
// first; the later-registered runs first, interleaved in that order with the
// library's static destructors.

#include <cstdint>

#include "qxpalu/export.h"

typedef void (*tExitHandler)(void* context);

// The module is the registering library's own handle: call palRegisterExitHandler.
// 0; -52005 for a null handler, -52000 when the registration cannot be
// stored (the handler will then not run).
QXPALU_API int32_t palRegisterModuleExitHandler(tExitHandler handler, void* context, void* module) noexcept;

// Every shared object and program has its own hidden __dso_handle; this
// inline function, compiled into the caller, names the caller's.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;  // NOLINT(bugprone-reserved-identifier)

inline int32_t palRegisterExitHandler(tExitHandler handler, void* context) noexcept {
  return palRegisterModuleExitHandler(handler, context, &__dso_handle);
}
