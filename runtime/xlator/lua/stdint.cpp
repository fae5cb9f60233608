// The Lua module "stdint": exact 64-bit integers as full userdata of 8 bytes
// with the metatables "u64" and "i64". Arithmetic wraps modulo 2^64.
// Division or modulo by zero raises an error; INT64_MIN / -1 gives INT64_MIN
// and INT64_MIN % -1 gives 0, so no operation can end the process.
//
// Errors are raised with longjmp: no function here holds an object with a
// destructor.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "qxxlatorlua/luaModules.h"

namespace {

// Each specialization supplies the names, messages and conversions by which the templates below
// differ, and a type without one fails to compile.
template <class T>
struct tType;

template <>
struct tType<uint64_t> {
  // Key of the metatable in Lua's registry; push, operand and createMetatable must all use this
  // same name.
  static constexpr char kName[] = "u64";
  static constexpr char kFormat[] = "%" PRIu64;
  // This and the messages after it reach luaL_error as the format string itself, so a literal
  // percent sign in one would have to be doubled.
  static constexpr char kToStringFailed[] = "Failed to convert u64 to string";
  static constexpr char kHexFailed[] = "Failed to print hex value of u64";
  static constexpr char kBadConstructorArg[] = "u64 constructor arg must be a number or a string";
  static constexpr char kBadOperand[] = "Can't get a u64 from argument";
  static constexpr char kDivisionByZero[] = "u64 division by zero";
  static constexpr char kModuloByZero[] = "u64 modulo by zero";

  // "%lu": decimal, sign accepted (a negative text wraps).
  static bool parse(const char* text, uint64_t* value) {
    char* end = nullptr;
    // Reading stops at the first character that does not fit, so "12ab" gives 12 and "0x10" gives
    // 0. "-1" gives 2^64-1, and a text beyond the range gives UINT64_MAX.
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (end == text) return false;
    *value = parsed;
    return true;
  }
  static uint64_t fromNumber(double d) {
    // Converting a double outside the target's range is undefined in C++, hence the tests before
    // each cast. 2^64 is excluded because UINT64_MAX has no exact double. Fractions are cut: 2.9
    // gives 2.
    if (d >= 0.0 && d < 18446744073709551616.0) return static_cast<uint64_t>(d);
    // Going through int64_t gives a negative number its two's complement: -1.0 becomes 2^64-1.
    if (d < 0.0 && d >= -9223372036854775808.0) return static_cast<uint64_t>(static_cast<int64_t>(d));
    return 0x8000000000000000u;  // NaN and beyond: the interpreter's conversion on this processor
  }
};

template <>
struct tType<int64_t> {
  static constexpr char kName[] = "i64";
  static constexpr char kFormat[] = "%" PRId64;
  static constexpr char kToStringFailed[] = "Failed to convert i64 to string";
  static constexpr char kHexFailed[] = "Failed to print hex value of i64";
  static constexpr char kBadConstructorArg[] = "i64 constructor arg must be a number or a string";
  static constexpr char kBadOperand[] = "Can't get a i64 from argument";
  static constexpr char kDivisionByZero[] = "i64 division by zero";
  static constexpr char kModuloByZero[] = "i64 modulo by zero";

  // "%li": decimal, 0x hexadecimal or 0-prefixed octal, optional sign.
  static bool parse(const char* text, int64_t* value) {
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" gives 16, "010" gives 8 and "10" gives 10. A text out
    // of range is clamped to INT64_MIN or INT64_MAX.
    long long parsed = std::strtoll(text, &end, 0);
    if (end == text) return false;
    *value = parsed;
    return true;
  }
  static int64_t fromNumber(double d) {
    // NaN fails both comparisons and so falls through to INT64_MIN, as do numbers outside the
    // range.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
    return INT64_MIN;
  }
};

// Leaves a new userdata on the stack and returns 1, the count of results, so that a Lua function
// can end with "return push". Operands are never changed in place.
template <class T>
int push(lua_State* state, T value) {
  auto* slot = static_cast<T*>(lua_newuserdata(state, sizeof(T)));
  *slot = value;
  // The metatable must already be registered, which luaopen_stdint does before it hands out the
  // constructors.
  luaL_getmetatable(state, tType<T>::kName);
  lua_setmetatable(state, -2);
  return 1;
}

// A value of this type or a plain number; a value of the other type raises
// the interpreter's argument type error.
template <class T>
T operand(lua_State* state, int index) {
  // Lua picks a metamethod from either operand, so the plain number may stand on either side. A
  // string is refused here, even one that the constructor would parse.
  switch (lua_type(state, index)) {
    case LUA_TUSERDATA:
      return *static_cast<T*>(luaL_checkudata(state, index, tType<T>::kName));
    case LUA_TNUMBER:
      return tType<T>::fromNumber(lua_tonumber(state, index));
    default:
      luaL_error(state, tType<T>::kBadOperand);
      return 0;
  }
}

// Brings an unsigned result back to T modulo 2^64: for i64, 2^64-1 becomes -1.
template <class T>
T wrap(uint64_t bits) {
  return static_cast<T>(bits);
}

template <class T>
int construct(lua_State* state) {
  // No argument, or more than one, gives zero; a single nil is an argument and raises the error
  // below.
  if (lua_gettop(state) != 1) return push<T>(state, 0);
  switch (lua_type(state, 1)) {
    case LUA_TNUMBER:
      return push<T>(state, tType<T>::fromNumber(lua_tonumber(state, 1)));
    case LUA_TSTRING: {
      const char* text = lua_tostring(state, 1);
      T value = 0;
      if (!tType<T>::parse(text, &value)) return luaL_error(state, "Unable to parse a number out of \"%s\"", text);
      return push<T>(state, value);
    }
    default:
      return luaL_error(state, tType<T>::kBadConstructorArg);
  }
}

// The sum is taken on unsigned values because signed overflow is undefined in C++: INT64_MAX + 1
// comes out as INT64_MIN.
template <class T>
int add(lua_State* state) {
  uint64_t a = static_cast<uint64_t>(operand<T>(state, 1));
  uint64_t b = static_cast<uint64_t>(operand<T>(state, 2));
  return push<T>(state, wrap<T>(a + b));
}

template <class T>
int subtract(lua_State* state) {
  uint64_t a = static_cast<uint64_t>(operand<T>(state, 1));
  uint64_t b = static_cast<uint64_t>(operand<T>(state, 2));
  return push<T>(state, wrap<T>(a - b));
}

// The low 64 bits of a product are the same for signed and unsigned factors: -2 * 3 is computed as
// (2^64-2) * 3, which wraps to 2^64-6, that is -6.
template <class T>
int multiply(lua_State* state) {
  uint64_t a = static_cast<uint64_t>(operand<T>(state, 1));
  uint64_t b = static_cast<uint64_t>(operand<T>(state, 2));
  return push<T>(state, wrap<T>(a * b));
}

// The quotient is cut toward zero, so -7 / 2 gives -3.
template <class T>
int divide(lua_State* state) {
  T a = operand<T>(state, 1);
  T b = operand<T>(state, 2);
  if (b == 0) return luaL_error(state, tType<T>::kDivisionByZero);
  // For u64 the test must not exist: -1 would convert to 2^64-1, and 2^63 divided by that would
  // give 2^63 instead of 0.
  if constexpr (std::is_signed_v<T>) {
    if (a == INT64_MIN && b == -1) return push<T>(state, INT64_MIN);
  }
  return push<T>(state, a / b);
}

// The remainder takes the sign of the dividend: -7 % 3 gives -1, where Lua's own numbers give 2.
template <class T>
int modulo(lua_State* state) {
  T a = operand<T>(state, 1);
  T b = operand<T>(state, 2);
  if (b == 0) return luaL_error(state, tType<T>::kModuloByZero);
  if constexpr (std::is_signed_v<T>) {
    // Every remainder by -1 is 0, so testing the divisor alone also covers INT64_MIN, whose
    // division would overflow.
    if (b == -1) return push<T>(state, 0);
  }
  return push<T>(state, a % b);
}

// Subtracting from zero in unsigned arithmetic leaves INT64_MIN as it is and turns u64 1 into
// 2^64-1.
template <class T>
int negate(lua_State* state) {
  return push<T>(state, wrap<T>(0 - static_cast<uint64_t>(operand<T>(state, 1))));
}

// Lua calls __eq only for two userdata, so comparing with a plain number is false without reaching
// this function.
template <class T>
int equal(lua_State* state) {
  lua_pushboolean(state, operand<T>(state, 1) == operand<T>(state, 2));
  return 1;
}

// The order follows the signedness of T: i64 -1 is below 0, while the same bits as u64 are the
// largest value.
template <class T>
int lessThan(lua_State* state) {
  lua_pushboolean(state, operand<T>(state, 1) < operand<T>(state, 2));
  return 1;
}

template <class T>
int toString(lua_State* state) {
  T value = operand<T>(state, 1);
  char text[128];
  int n = std::snprintf(text, sizeof text, tType<T>::kFormat, value);
  // snprintf returns the length it needed, so a result at or above the buffer size means the text
  // was cut.
  if (n < 0 || n >= static_cast<int>(sizeof text)) return luaL_error(state, tType<T>::kToStringFailed);
  lua_pushlstring(state, text, static_cast<size_t>(n));
  return 1;
}

// Lower-case hexadecimal without prefix; negative i64 values show their two's complement.
template <class T>
int hexString(lua_State* state) {
  uint64_t bits = static_cast<uint64_t>(operand<T>(state, 1));
  char text[128];
  int n = std::snprintf(text, sizeof text, "%" PRIx64, bits);
  if (n < 0 || n >= static_cast<int>(sizeof text)) return luaL_error(state, tType<T>::kHexFailed);
  lua_pushlstring(state, text, static_cast<size_t>(n));
  return 1;
}

// Created once per state: an existing metatable of the name is left as it is.
template <class T>
void createMetatable(lua_State* state) {
  // When the name exists, the call still pushes the old metatable, which has to be popped to keep
  // the stack level.
  if (luaL_newmetatable(state, tType<T>::kName) == 0) {
    lua_pop(state, 1);
    return;
  }
  static const luaL_Reg kMetamethods[] = {
      {"__tostring", toString<T>}, {"__add", add<T>},    {"__sub", subtract<T>}, {"__mul", multiply<T>},
      {"__div", divide<T>},        {"__mod", modulo<T>}, {"__unm", negate<T>},   {"__eq", equal<T>},
      {"__lt", lessThan<T>},       {nullptr, nullptr},
  };
  luaL_register(state, nullptr, kMetamethods);
  // A separate table serves as __index, so scripts can write value:hexstring() but do not reach
  // the metamethods as fields.
  lua_newtable(state);
  lua_pushcfunction(state, hexString<T>);
  lua_setfield(state, -2, "hexstring");
  lua_setfield(state, -2, "__index");
  lua_pop(state, 1);
}

}  // namespace

int luaopen_stdint(lua_State* state) {
  createMetatable<uint64_t>(state);
  createMetatable<int64_t>(state);
  static const luaL_Reg kConstructors[] = {
      {"u64", construct<uint64_t>},
      {"i64", construct<int64_t>},
      {nullptr, nullptr},
  };
  // Registers the constructors in a table named "stdint" and leaves it on the stack as the
  // module's value.
  luaL_register(state, "stdint", kConstructors);
  return 1;
}
