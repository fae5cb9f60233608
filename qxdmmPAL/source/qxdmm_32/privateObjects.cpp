/*
 * Keeps one heap-allocated reading cache per session, reachable only through a private attribute
 * of that session. Creation has to come first; the getters and setters then fetch the pointer anew
 * on each call and work on the block in place, and deletion takes away both attribute and block.
 * The language and status helpers at the end are pure value mappings and touch no session.
 */
#include "privateObjects.h"

#include <new>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "qxivi/engine.h"
#include "qxrt/memory.h"

namespace qxdmmPAL {

namespace {

// Flags of the cache's attribute: not user-readable or -writable.
constexpr ViInt32 kFetchCacheFlags = 24;

// A null result always comes with the status to return; a warning counts as a successful read.
tFetchCache* readFetchCache(ViSession session, ViStatus& status) {
  ViAddr value = nullptr;
  status = qxdmm::readSessionObject(session, qxdmm::tSessionObject::kFetchCache, value);
  if (status > 0) status = VI_SUCCESS;
  return status == VI_SUCCESS ? static_cast<tFetchCache*>(value) : nullptr;
}

}  // namespace

ViStatus createFetchCache(ViSession session) noexcept {
  ViStatus status = Ivi_AddAttributeViAddr(session, QXDMM_ATTR_FETCH_CACHE_PTR, "QXDMM_ATTR_FETCH_CACHE_PTR", nullptr,
                                           kFetchCacheFlags, nullptr, nullptr);
  // Forgotten even when the add failed, so no lookup kept from before can stand in for the new
  // attribute.
  qxdmm::forgetSessionObject(session, qxdmm::tSessionObject::kFetchCache);
  if (status < 0) return status;
  void* block = memAllocate(sizeof(tFetchCache));
  if (block == nullptr) {
    Ivi_DeleteAttribute(session, QXDMM_ATTR_FETCH_CACHE_PTR);
    return kStatus2MemoryFull;
  }
  auto* cache = new (block) tFetchCache();
  status = qxdmm::setSessionObject(session, qxdmm::tSessionObject::kFetchCache, kOptionNone, cache);
  // Only a negative status undoes the work; a warning from the store leaves the cache in place and
  // the caller gets success.
  if (status < 0) {
    memFree(cache);
    Ivi_DeleteAttribute(session, QXDMM_ATTR_FETCH_CACHE_PTR);
    qxdmm::forgetSessionObject(session, qxdmm::tSessionObject::kFetchCache);
    return status;
  }
  return VI_SUCCESS;
}

ViStatus getFetchCache(ViSession session, tCachedReading& out) noexcept {
  // Cleared before the read, so a caller that ignores the status still sees no reading.
  out.hasReading = 0;
  ViStatus status;
  tFetchCache* cache = readFetchCache(session, status);
  if (cache == nullptr) return status;
  out.reading = cache->lastReading;
  out.hasReading = cache->hasReading;
  out.count = cache->readingCount;
  out.function = cache->lastReadingFunction;
  return status;
}

ViStatus setFetchCacheFunction(ViSession session, ViInt32 function) noexcept {
  ViStatus status;
  tFetchCache* cache = readFetchCache(session, status);
  if (cache != nullptr) cache->currentFunction = function;
  return status;
}

ViStatus updateFetchCache(ViSession session, ViReal64 reading) noexcept {
  ViStatus status;
  tFetchCache* cache = readFetchCache(session, status);
  if (cache == nullptr) return status;
  cache->lastReading = reading;
  // The function is frozen with the reading: a later setFetchCacheFunction changes what the next
  // reading is labelled with, not this one.
  cache->lastReadingFunction = cache->currentFunction;
  cache->readingCount += 1;
  cache->hasReading = 1;
  return status;
}

ViStatus deleteFetchCache(ViSession session) noexcept {
  ViStatus status;
  // The pointer must be taken before the attribute goes, because the attribute is what leads to
  // the block.
  tFetchCache* cache = readFetchCache(session, status);
  if (status == VI_SUCCESS) status = Ivi_DeleteAttribute(session, QXDMM_ATTR_FETCH_CACHE_PTR);
  qxdmm::forgetSessionObject(session, qxdmm::tSessionObject::kFetchCache);
  memFree(cache);
  return status;
}

// Together with messageTableLanguage: a value of 9 becomes index 6 here, and 6 becomes -1 there.
int32_t mapLanguageIndex(int32_t value) noexcept { return value >= 0 && value <= 5 ? value : 6; }

int32_t messageTableLanguage(int32_t index) noexcept { return index >= 0 && index <= 5 ? index : -1; }

bool isDmmProduct(int32_t productNumber) noexcept { return productNumber != kGuardModuleProduct; }

void cachedFlagToStatus(ViInt16 flag, ViInt32& backlog, ViInt16& state) noexcept {
  backlog = flag != 0 ? 1 : 0;
  state = flag != 0 ? 1 : 0;
}

}  // namespace qxdmmPAL
