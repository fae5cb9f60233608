#pragma once
// The only way the library includes rapidjson, and the rapidjson types it
// uses (impexp::json). A failed internal check of rapidjson throws a
// software error (0xBFFA0000) instead of aborting the host; every read of
// untrusted JSON checks kind and range first, so reaching it is a bug.
//
// rapidjson takes a null return of its allocators for memory it can write
// to. Every type here allocates through HeapAllocator, which throws
// std::bad_alloc instead, and rapidjson's own allocator objects (RAPIDJSON_NEW)
// come from it too: a host out of C heap gets the library's out-of-memory
// status, never a crash inside rapidjson.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace impexp {
[[noreturn]] void rapidjsonAssertFailed(const char* condition);

namespace json {

// The C heap, refusals thrown. A refused Realloc leaves the block as it was,
// still owned by its caller, which frees it as before.
class HeapAllocator {
 public:
  static const bool kNeedFree = true;
  void* Malloc(std::size_t size) { return size == 0 ? nullptr : checked(std::malloc(size)); }
  void* Realloc(void* block, std::size_t, std::size_t size) {
    if (size == 0) {
      std::free(block);
      return nullptr;
    }
    return checked(std::realloc(block, size));
  }
  static void Free(void* block) { std::free(block); }

 private:
  static void* checked(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
};

// An allocator object rapidjson makes for itself. HeapAllocator holds no
// state: all share one instance, which costs no allocation. A pool comes in
// one block with its first 1 KiB chunk. rapidjson makes a pool inside a
// constructor (a JSON pointer's, copying or parsing one) and would lose it if
// the next allocation there threw; that allocation (the pointers of the
// validator's refusals, a few short schema keys and indices) fits in the
// first chunk, so it needs no other.
template <class T>
T* createAllocator() {
  if constexpr (std::is_empty_v<T>) {
    static T shared;
    return &shared;
  } else {
    static_assert(std::is_constructible_v<T, char*, std::size_t>, "a pool with a first chunk of its own");
    constexpr std::size_t kFirstChunkBytes = 1024;
    constexpr std::size_t kObjectBytes = (sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                         alignof(std::max_align_t);
    char* block = static_cast<char*>(HeapAllocator().Malloc(kObjectBytes + kFirstChunkBytes));
    return new (block) T(block + kObjectBytes, kFirstChunkBytes);
  }
}

template <class T>
void releaseAllocator(T* allocator) noexcept {
  if constexpr (!std::is_empty_v<T>) {
    if (allocator == nullptr) return;
    allocator->~T();
    std::free(allocator);
  }
}

}  // namespace json
}  // namespace impexp

#if defined(RAPIDJSON_ASSERT) || defined(RAPIDJSON_NEW) || defined(RAPIDJSON_DELETE)
#error "rapidjson must be included through impexp/parser/rapidjson.h"
#endif
#define RAPIDJSON_ASSERT(x) ((x) ? static_cast<void>(0) : ::impexp::rapidjsonAssertFailed(#x))
#define RAPIDJSON_NEW(x) ::impexp::json::createAllocator<decltype(x)>()
#define RAPIDJSON_DELETE(x) ::impexp::json::releaseAllocator(x)
#define RAPIDJSON_HAS_STDSTRING 1

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace impexp {

namespace json {
using PoolAllocator = rapidjson::MemoryPoolAllocator<HeapAllocator>;
using Value = rapidjson::GenericValue<rapidjson::UTF8<>, PoolAllocator>;
using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, PoolAllocator, HeapAllocator>;
using Reader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, HeapAllocator>;
using StringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, HeapAllocator>;
using Writer = rapidjson::Writer<StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, HeapAllocator>;
using PrettyWriter = rapidjson::PrettyWriter<StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, HeapAllocator>;
// Built over a pool its owner keeps: the schema's constructor is not
// exception-safe, and what it built before a refusal stays in the pool.
using SchemaDocument = rapidjson::GenericSchemaDocument<Value, PoolAllocator>;
using SchemaValidator =
    rapidjson::GenericSchemaValidator<SchemaDocument, rapidjson::BaseReaderHandler<rapidjson::UTF8<>, void>,
                                      HeapAllocator>;
using Pointer = SchemaDocument::PointerType;
}  // namespace json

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
ParseOutcome parseExactly(const char* text, json::Document& document, json::SchemaValidator* validator);

// The same without a validator; false on any error.
bool parseExactly(const char* text, json::Document& document);

// parseExactly on a text the parse may overwrite: the document's strings
// point into `text`, which must outlive it.
ParseOutcome parseInPlace(char* text, json::Document& document, json::SchemaValidator* validator);

}  // namespace impexp
