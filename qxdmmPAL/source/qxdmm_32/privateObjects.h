#pragma once
// The plug-in's own objects on every session: the fetch cache (the last
// reading a fetch returned, for the cached-measurement exports) and the
// attribute-state table (the session's attribute objects, filled by the
// family driver), each in a private ViAddr attribute; and small value
// helpers.

#include <cstdint>

#include "qxivi/types.h"

namespace nQXSLGEN300 {
template <class T>
class tGrowableArray;
}

namespace qxdmmPAL {

struct tFetchCache {
  ViReal64 lastReading = 0;
  ViInt16 hasReading = 0;
  uint64_t readingCount = 0;
  ViInt32 lastReadingFunction = 1;
  // The function read by the last initiate.
  ViInt32 currentFunction = 1;
};

// What a caller reads of the cache.
struct tCachedReading {
  ViReal64 reading = 0;
  ViInt16 hasReading = 0;
  uint64_t count = 0;
  ViInt32 function = 0;
};

// Adds QXDMM_ATTR_FETCH_CACHE_PTR and stores a fresh cache in it. A failed
// add is returned; -50352 when the cache cannot be allocated; a failed store
// frees the cache. The attribute is deleted again on every failure after the
// add.
ViStatus createFetchCache(ViSession session) noexcept;
// hasReading 0 first; the cache's values when the attribute can be read.
// Returns the read's status, warnings as 0.
ViStatus getFetchCache(ViSession session, tCachedReading& out) noexcept;
// The function of the coming readings (read by qxdmmPAL_Initiate).
ViStatus setFetchCacheFunction(ViSession session, ViInt32 function) noexcept;
// Stores a reading: its function is the current one, the count grows by one.
ViStatus updateFetchCache(ViSession session, ViReal64 reading) noexcept;
// Deletes the attribute when it can be read and frees the cache; a second
// call finds no attribute and frees nothing.
ViStatus deleteFetchCache(ViSession session) noexcept;

// Allocates the table and stores it in QXDMM_ATTR_ATTRIBUTE_STATE_PTR; on
// failure nothing is left. An allocation failure gives -50352.
ViStatus createAttributeStateTable(ViSession session) noexcept;
// Releases every object of the table, frees it and deletes the attribute.
ViStatus destroyAttributeStateTable(ViSession session) noexcept;
// The identifiers of the session's table: the apply order, then the others
// ascending; -50352 when the array cannot grow.
ViStatus collectSessionAttributeIds(ViSession session, nQXSLGEN300::tGrowableArray<ViInt32>& ids) noexcept;

// A SECM_ATTR_LANGUAGE value as a language index: 0..5, else 6 (none).
int32_t mapLanguageIndex(int32_t value) noexcept;
// The message tables' language of a language index: 0..5, else -1.
int32_t messageTableLanguage(int32_t index) noexcept;
// Every product but the guard module has a measurement configuration.
bool isDmmProduct(int32_t productNumber) noexcept;
// Both outputs 1 when the flag is set, else both 0.
void cachedFlagToStatus(ViInt16 flag, ViInt32& backlog, ViInt16& state) noexcept;

}  // namespace qxdmmPAL
