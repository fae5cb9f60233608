/*
 * Gives code that is generic over attribute types one static interface per type. A kind turns a
 * caller's argument into a held value, moves it in and out of the shared Value, and converts it to
 * and from double for range tables. withKind picks the kind from a runtime type code and passes an
 * empty object of it to a generic callable, which then works at compile time with that type.
 */
#pragma once
// Compile-time description of the seven attribute types: how a value is
// held, stored, converted to and from range-table reals, and which callback
// shapes belong to it.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "session.h"

namespace qxivi {

// Converts a double without the undefined behaviour of an out-of-range cast: NaN gives 0, values
// beyond the limits give the limit, the rest lose their fraction (2.9 becomes 2, -2.9 becomes -2).
// The comparisons include equality because the largest 64-bit integer rounds up to 2^63 as a
// double, which must not reach the cast.
template <class I>
I saturate(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (d >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(d);
}

template <class T, ViInt32 Type, class ReadCb, class WriteCb, class CheckCb, class CoerceCb, class CompareCb>
struct ScalarKind {
  using Arg = T;
  using Held = T;
  using Read = ReadCb;
  using Write = WriteCb;
  using Check = CheckCb;
  using Coerce = CoerceCb;
  using Compare = CompareCb;
  static constexpr ViInt32 kType = Type;
  // Only the numeric types convert to and from range-table reals. For the others toReal gives 0
  // and fromReal an empty value, which carry no information.
  static constexpr bool kRanged = Type == IVI_VAL_INT32 || Type == IVI_VAL_INT64 || Type == IVI_VAL_REAL64;
  static constexpr bool kString = false;

  static Held hold(Arg v) { return v; }
  static Arg view(const Held& v) { return v; }
  static Held load(const Value& v) {
    if constexpr (Type == IVI_VAL_REAL64) {
      return v.r;
    } else if constexpr (Type == IVI_VAL_ADDR) {
      return v.a;
    } else {
      // Integers, booleans and sessions share the 64-bit field i. The cast back restores the value
      // because put widened it from the same T; load and put must keep choosing the same field.
      return static_cast<T>(v.i);
    }
  }
  static void put(Value& v, Held&& h) noexcept {
    if constexpr (Type == IVI_VAL_REAL64) {
      v.r = h;
    } else if constexpr (Type == IVI_VAL_ADDR) {
      v.a = h;
    } else {
      v.i = static_cast<int64_t>(h);
    }
  }
  static Value make(Arg v) {
    Value value;
    put(value, hold(v));
    return value;
  }
  static double toReal(Arg v) {
    if constexpr (kRanged) {
      return static_cast<double>(v);
    } else {
      return 0;
    }
  }
  static Held fromReal(double d) {
    if constexpr (Type == IVI_VAL_REAL64) {
      return d;
    } else if constexpr (Type == IVI_VAL_INT32 || Type == IVI_VAL_INT64) {
      return saturate<T>(d);
    } else {
      return Held{};
    }
  }
  // Reals compare bit for bit: a coercion to another NaN is still a coercion.
  static bool same(const Held& a, const Held& b) {
    if constexpr (Type == IVI_VAL_REAL64) {
      // So 0.0 and -0.0 count as different, and a NaN equals itself if its bits match, both unlike
      // the == operator.
      return std::memcmp(&a, &b, sizeof a) == 0;
    } else {
      return a == b;
    }
  }
  static std::string text(const Held& v) {
    char buffer[64];
    if constexpr (Type == IVI_VAL_REAL64) {
      std::snprintf(buffer, sizeof buffer, "%.15g", v);
    } else if constexpr (Type == IVI_VAL_ADDR) {
      std::snprintf(buffer, sizeof buffer, "%p", v);
    } else {
      std::snprintf(buffer, sizeof buffer, "%" PRId64, static_cast<int64_t>(v));
    }
    return buffer;
  }
};

#define QXIVI_SCALAR_KIND(Name, T, Type)                                                                          \
  ScalarKind<T, Type, ReadAttr##Name##_CallbackPtr, WriteAttr##Name##_CallbackPtr, CheckAttr##Name##_CallbackPtr, \
             CoerceAttr##Name##_CallbackPtr, CompareAttr##Name##_CallbackPtr>

using Int32Kind = QXIVI_SCALAR_KIND(ViInt32, ViInt32, IVI_VAL_INT32);
using Int64Kind = QXIVI_SCALAR_KIND(ViInt64, ViInt64, IVI_VAL_INT64);
using Real64Kind = QXIVI_SCALAR_KIND(ViReal64, ViReal64, IVI_VAL_REAL64);
using BooleanKind = QXIVI_SCALAR_KIND(ViBoolean, ViBoolean, IVI_VAL_BOOLEAN);
using SessionKind = QXIVI_SCALAR_KIND(ViSession, ViSession, IVI_VAL_SESSION);
using AddrKind = QXIVI_SCALAR_KIND(ViAddr, ViAddr, IVI_VAL_ADDR);

#undef QXIVI_SCALAR_KIND

struct StringKind {
  using Arg = ViConstString;
  using Held = std::string;
  using Read = ReadAttrViString_CallbackPtr;
  using Write = WriteAttrViString_CallbackPtr;
  using Check = CheckAttrViString_CallbackPtr;
  using Coerce = CoerceAttrViString_CallbackPtr;
  using Compare = CompareAttrViString_CallbackPtr;
  static constexpr ViInt32 kType = IVI_VAL_STRING;
  static constexpr bool kRanged = false;
  static constexpr bool kString = true;

  // A null string is held as an empty one, so view later returns a valid pointer and the
  // difference between null and empty is lost.
  static Held hold(Arg v) { return v == nullptr ? std::string() : std::string(v); }
  static Arg view(const Held& v) { return v.c_str(); }
  static Held load(const Value& v) { return v.s; }
  // Swapping needs no memory, so storing cannot fail once the value is held. The old text ends up
  // in h and goes away with the caller's object.
  static void put(Value& v, Held&& h) noexcept { v.s.swap(h); }
  static Value make(Arg v) {
    Value value;
    value.s = hold(v);
    return value;
  }
  static double toReal(Arg) { return 0; }
  static Held fromReal(double) { return Held(); }
  static bool same(const Held& a, const Held& b) { return a == b; }
  static std::string text(const Held& v) { return "\"" + v + "\""; }
};

// Runs `f` with the kind of a runtime type code; false for an unknown code.
template <class F>
bool withKind(ViInt32 type, F&& f) {
  // The callable must compile for all seven kinds, since each case is instantiated. Its own result
  // is dropped; the bool says only whether it ran.
  switch (type) {
    case IVI_VAL_INT32:
      f(Int32Kind{});
      return true;
    case IVI_VAL_INT64:
      f(Int64Kind{});
      return true;
    case IVI_VAL_REAL64:
      f(Real64Kind{});
      return true;
    case IVI_VAL_STRING:
      f(StringKind{});
      return true;
    case IVI_VAL_BOOLEAN:
      f(BooleanKind{});
      return true;
    case IVI_VAL_SESSION:
      f(SessionKind{});
      return true;
    case IVI_VAL_ADDR:
      f(AddrKind{});
      return true;
    default:
      return false;
  }
}

}  // namespace qxivi
