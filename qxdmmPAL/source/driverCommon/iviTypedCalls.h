#pragma once
// The engine's typed attribute calls, one specialisation per value type a
// driver reads and writes: the type's code and its get and set calls. Text is
// read into a caller's buffer of a given size and written from a C string, so
// tIviTypedCalls<ViConstString>::get takes the size before the buffer.

#include <type_traits>

#include "qxivi/engine.h"

namespace nQXDMM220 {

template <ViInt32 kCode, auto kGet, auto kSet>
struct tIviCalls {
  static constexpr ViInt32 kType = kCode;
  static constexpr auto get = kGet;
  static constexpr auto set = kSet;
};

template <class T>
struct tIviTypedCalls;
// clang-format off
template <> struct tIviTypedCalls<ViInt32> : tIviCalls<IVI_VAL_INT32, &Ivi_GetAttributeViInt32, &Ivi_SetAttributeViInt32> {};
template <> struct tIviTypedCalls<ViReal64> : tIviCalls<IVI_VAL_REAL64, &Ivi_GetAttributeViReal64, &Ivi_SetAttributeViReal64> {};
template <> struct tIviTypedCalls<ViConstString> : tIviCalls<IVI_VAL_STRING, &Ivi_GetAttributeViString, &Ivi_SetAttributeViString> {};
template <> struct tIviTypedCalls<ViAddr> : tIviCalls<IVI_VAL_ADDR, &Ivi_GetAttributeViAddr, &Ivi_SetAttributeViAddr> {};
template <> struct tIviTypedCalls<ViSession> : tIviCalls<IVI_VAL_SESSION, &Ivi_GetAttributeViSession, &Ivi_SetAttributeViSession> {};
template <> struct tIviTypedCalls<ViBoolean> : tIviCalls<IVI_VAL_BOOLEAN, &Ivi_GetAttributeViBoolean, &Ivi_SetAttributeViBoolean> {};
// clang-format on

template <class... T, class tVisit>
bool visitIviValueTypeOf(ViInt32 type, tVisit& visit) {
  return ((type == tIviTypedCalls<T>::kType && (visit(std::type_identity<T>{}), true)) || ...);
}

// Calls `visit(std::type_identity<T>{})` with the value type whose code is
// `type`; false, without a call, for a type none of the six above (ViInt64
// among them).
template <class tVisit>
bool visitIviValueType(ViInt32 type, tVisit&& visit) {
  return visitIviValueTypeOf<ViInt32, ViReal64, ViConstString, ViAddr, ViSession, ViBoolean>(type, visit);
}

}  // namespace nQXDMM220
