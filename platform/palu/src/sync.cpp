#include "qxpalu/sync.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include "qxpalu/memory.h"

struct tSyncObject {
  std::mutex mutex;
  std::condition_variable available;
  uint64_t signals = 0;
};

tSyncObject* syncOpen(int32_t* status) noexcept {
  void* memory = _memNewUsingCRT(sizeof(tSyncObject), 0, status);
  if (memory == nullptr) return nullptr;
  return new (memory) tSyncObject();
}

void syncClose(tSyncObject* object) noexcept {
  if (object == nullptr) return;
  object->~tSyncObject();
  _memDelete(object);
}

void syncWait(tSyncObject* object) noexcept {
  std::unique_lock<std::mutex> lock(object->mutex);
  object->available.wait(lock, [object] { return object->signals != 0; });
  --object->signals;
}

void syncSignal(tSyncObject* object) noexcept {
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    ++object->signals;
  }
  object->available.notify_one();
}
