#pragma once
// The seven attribute types of the import/export model, their value types and
// the attribute key. QXIMPEXP_TYPES is the one list every per-type dispatch
// (factories, copy, container overloads, renderer, parser) expands.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "qxivi/engine.h"

// X(code, value type, IVI type name), in the order of the document
// container's typed operations.
#define QXIMPEXP_TYPES(X)          \
  X(10, void*, ViAddr)             \
  X(13, unsigned short, ViBoolean) \
  X(1, int, ViInt32)               \
  X(2, long, ViInt64)              \
  X(4, double, ViReal64)           \
  X(11, unsigned int, ViSession)   \
  X(5, std::string, ViString)

namespace impexp {

enum : int32_t {
  kTypeViInt32 = 1,
  kTypeViInt64 = 2,
  kTypeViReal64 = 4,
  kTypeViString = 5,
  kTypeViAddr = 10,
  kTypeViSession = 11,
  kTypeViBoolean = 13,
};

struct AttributeKey {
  int32_t id = 0;
  std::string channel;

  bool operator==(const AttributeKey& other) const { return id == other.id && channel == other.channel; }
};

std::size_t hash_value(const AttributeKey& key);

// A value of one of the seven value types, or none.
#define QXIMPEXP_ALTERNATIVE(c, T, name) , T
using AttributeValue = std::variant<std::monostate QXIMPEXP_TYPES(QXIMPEXP_ALTERNATIVE)>;
#undef QXIMPEXP_ALTERNATIVE

// Calls visit(T{}) with the value type of `code` and returns true, or returns
// false for a code outside the seven.
template <class Visit>
bool visitType(int32_t code, Visit&& visit) {
  switch (code) {
#define QXIMPEXP_VISIT_CASE(c, T, name) \
  case c:                               \
    visit(static_cast<T*>(nullptr));    \
    return true;
    QXIMPEXP_TYPES(QXIMPEXP_VISIT_CASE)
#undef QXIMPEXP_VISIT_CASE
    default:
      return false;
  }
}

template <class T>
struct TypeCode;
#define QXIMPEXP_TYPE_CODE(c, T, name) \
  template <>                          \
  struct TypeCode<T> {                 \
    static constexpr int32_t value = c; \
  };
QXIMPEXP_TYPES(QXIMPEXP_TYPE_CODE)
#undef QXIMPEXP_TYPE_CODE

}  // namespace impexp
