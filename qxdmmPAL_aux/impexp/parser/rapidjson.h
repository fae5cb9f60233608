#pragma once
// The only way the library includes rapidjson: a failed internal check of
// rapidjson throws a software error (0xBFFA0000) instead of aborting the
// host. Every read of untrusted JSON checks kind and range first, so reaching
// it is a bug.

//
// rapidjson's own allocator objects come from C malloc like all its other
// storage: its constructors are not exception-safe, so a throwing operator new
// in the middle of one would leak what it had built.

#include <cstdlib>
#include <new>

namespace impexp {
[[noreturn]] void rapidjsonAssertFailed(const char* condition);

inline void* rapidjsonStorage(std::size_t size) {
  void* storage = std::malloc(size);
  if (storage == nullptr) throw std::bad_alloc();
  return storage;
}

template <class T>
void rapidjsonRelease(T* object) noexcept {
  if (object == nullptr) return;
  object->~T();
  std::free(object);
}
}  // namespace impexp

#if defined(RAPIDJSON_ASSERT) || defined(RAPIDJSON_NEW) || defined(RAPIDJSON_DELETE)
#error "rapidjson must be included through impexp/parser/rapidjson.h"
#endif
#define RAPIDJSON_ASSERT(x) ((x) ? static_cast<void>(0) : ::impexp::rapidjsonAssertFailed(#x))
#define RAPIDJSON_NEW(x) (new (::impexp::rapidjsonStorage(sizeof(decltype(x)))) x)
#define RAPIDJSON_DELETE(x) ::impexp::rapidjsonRelease(x)
#define RAPIDJSON_HAS_STDSTRING 1

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>

namespace impexp {

// Documents nested deeper than this are refused before rapidjson descends
// into the level that is too deep (it recurses once per level).
inline constexpr std::size_t kMaxDocumentDepth = 64;

enum class ParseOutcome {
  kParsed,
  // Not JSON, or nested deeper than kMaxDocumentDepth.
  kMalformed,
  // JSON, but the validator refused it; a malformed text wins.
  kInvalid,
};

// Parses `text` (up to its NUL) with rapidjson's default grammar into
// `document`, converting every number exactly: integers as the default parse
// types them, reals correctly rounded. With a validator, validates in the
// same pass; after its first refusal only the grammar is checked on.
ParseOutcome parseExactly(const char* text, rapidjson::Document& document, rapidjson::SchemaValidator* validator);

// The same without a validator; false on any error.
bool parseExactly(const char* text, rapidjson::Document& document);

// parseExactly on a text the parse may overwrite: the document's strings
// point into `text`, which must outlive it.
ParseOutcome parseInPlace(char* text, rapidjson::Document& document, rapidjson::SchemaValidator* validator);

}  // namespace impexp
