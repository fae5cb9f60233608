#pragma once
// The translator object and its registration record. Shared by every library
// that carries translators, by the plug-in's translator sessions and by the
// outside translator manager, so the layout is plain C and fixed.

#include <cstddef>
#include <cstdint>

namespace qxerr {
class Status;
}

// The status every function of this interface takes, as a plain record: the
// field layout of the caller's `qxerr::Status`, which stays opaque here.
// `code` follows the merge rule (a code is taken over a held 0, and an error
// over a held warning). `detail` is one JSON object in a buffer of
// `detailCapacity` bytes: the text, its NUL, zero bytes, and 'J' in the last
// byte. Only the record's own `resize` grows the buffer (or frees it with 0),
// keeping the text it held.
struct tXlatorStatusRecord {
  int32_t code;
  uint32_t detailCapacity;
  bool (*resize)(qxerr::Status& status, uint32_t capacity);
  char* detail;
};

// Memory for translator texts: (old pointer, size, user data, status). A
// translator passes null and length + 1; the caller frees with size 0.
using tXlatorAllocate = void* (*)(void* old, size_t size, void* user, qxerr::Status* status);

// flags: bits 0-7 the language index (0 English ... 5 Chinese simplified),
// bits 8-11 the development-environment index (0 none, 1 jw, 2 twc, 3 qworks).
struct tXlatorInterface {
  uint32_t size;  // kXlatorInterfaceSize: the part up to getDynamicDesc
  void (*destroy)(tXlatorInterface* translator);
  char* (*getStaticDesc)(tXlatorInterface* translator, int32_t code, int32_t flags, tXlatorAllocate allocate,
                         void* user, qxerr::Status* status);
  // Null when the translator gives no dynamic descriptions.
  char* (*getDynamicDesc)(tXlatorInterface* translator, const char* statusJson, int32_t flags, const char* format,
                          tXlatorAllocate allocate, void* user, qxerr::Status* status);
  void* state;  // the Lua translator's interpreter state
};

inline constexpr uint32_t kXlatorInterfaceSize = 32;

// Readers that take the size as 64 bits see the same offsets after padding.
static_assert(offsetof(tXlatorInterface, destroy) == 8);
static_assert(offsetof(tXlatorInterface, getStaticDesc) == 16);
static_assert(offsetof(tXlatorInterface, getDynamicDesc) == 24);
static_assert(offsetof(tXlatorInterface, state) == kXlatorInterfaceSize);

constexpr int32_t xlatorLanguage(int32_t flags) { return flags & 0xFF; }
constexpr int32_t xlatorEnvironment(int32_t flags) { return (flags >> 8) & 0xF; }

using tXlatorCreate = tXlatorInterface* (*)(const char* name, const char* settings, qxerr::Status* status);

// One static record per translator, in a circular doubly linked list whose
// head is a record of the library without a name. An unlinked record points
// to itself.
struct tXlatorRegistration {
  tXlatorRegistration* next;
  tXlatorRegistration* previous;
  const char* name;
  const char* settings;  // JSON handed to create
  tXlatorCreate create;
};

// The one export the driver libraries add: the head of their registration
// list, through which the translator manager finds their translators.
using tXlatorRegistrationsAccessor = const tXlatorRegistration* (*)();
inline constexpr char kXlatorRegistrationsAccessorName[] = "qxxlator_GetRegistrations";
