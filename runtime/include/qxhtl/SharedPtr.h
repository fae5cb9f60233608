#pragma once
// A shared pointer whose control block comes from a C-level allocator, so
// creating one never throws: when no block can be had the pointer stays empty
// and the object stays with its creator. The counts are atomic; copies may be
// made and dropped on any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "qxhtl/NonCopyable.h"

namespace qxhtl {

namespace apal {

// Blocks from C malloc and free; a refusal is null, never an exception.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() noexcept = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = Allocator<U>;
  };
  T* allocate(size_t n) noexcept {
    return n <= SIZE_MAX / sizeof(T) ? static_cast<T*>(std::malloc(n * sizeof(T))) : nullptr;
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
};

}  // namespace apal

template <class T>
struct DeallocatorUsingDelete {
  void operator()(T* object) const noexcept { delete object; }
};

namespace internal {

class SharedPtrStorageBase : private NonCopyableT<SharedPtrStorageBase> {
 public:
  // Deletes the object.
  virtual void dispose() noexcept = 0;
  // Destroys and frees this block.
  virtual void destroyStorage() noexcept = 0;

  // A new block holds one reference of each kind.
  std::atomic<int32_t> strong{1};
  std::atomic<int32_t> weak{1};

 protected:
  SharedPtrStorageBase() noexcept = default;
  virtual ~SharedPtrStorageBase() = default;
};

template <class T, class Allocator, class Deallocator>
class SharedPtrStorageIndirect final : public SharedPtrStorageBase {
 public:
  using BlockAllocator = typename Allocator::template rebind<SharedPtrStorageIndirect>::other;

  // Null when the allocator refuses the block.
  static SharedPtrStorageIndirect* create(T* object) noexcept {
    BlockAllocator allocator;
    SharedPtrStorageIndirect* block = allocator.allocate(1);
    return block != nullptr ? new (block) SharedPtrStorageIndirect(object) : nullptr;
  }

  void dispose() noexcept override {
    T* object = _object;
    _object = nullptr;
    Deallocator()(object);
  }

  void destroyStorage() noexcept override {
    this->~SharedPtrStorageIndirect();
    BlockAllocator allocator;
    allocator.deallocate(this, 1);
  }

 private:
  explicit SharedPtrStorageIndirect(T* object) noexcept : _object(object) {}
  ~SharedPtrStorageIndirect() override = default;

  T* _object;
};

}  // namespace internal

template <class T, class Allocator = apal::Allocator<int>, class Deallocator = DeallocatorUsingDelete<T>>
class SharedPtr {
 public:
  using Storage = internal::SharedPtrStorageIndirect<T, Allocator, Deallocator>;

  SharedPtr() noexcept = default;
  // Shares `object` from now on. When no control block can be had the
  // pointer stays empty and the object stays with the caller, who still owns
  // it (a non-null object with an empty result means the block was refused).
  explicit SharedPtr(T* object) noexcept {
    if (object == nullptr) return;
    _storage = Storage::create(object);
    if (_storage != nullptr) _object = object;
  }
  SharedPtr(const SharedPtr& other) noexcept : _object(other._object), _storage(other._storage) {
    if (_storage != nullptr) _storage->strong.fetch_add(1, std::memory_order_relaxed);
  }
  SharedPtr(SharedPtr&& other) noexcept : _object(other._object), _storage(other._storage) {
    other._object = nullptr;
    other._storage = nullptr;
  }
  SharedPtr& operator=(const SharedPtr& other) noexcept {
    SharedPtr copy(other);
    swap(copy);
    return *this;
  }
  SharedPtr& operator=(SharedPtr&& other) noexcept {
    SharedPtr taken(static_cast<SharedPtr&&>(other));
    swap(taken);
    return *this;
  }
  ~SharedPtr() { release(); }

  // Drops this reference; the pointer is empty afterwards.
  void reset() noexcept {
    release();
    _object = nullptr;
    _storage = nullptr;
  }
  void swap(SharedPtr& other) noexcept {
    T* object = _object;
    _object = other._object;
    other._object = object;
    internal::SharedPtrStorageBase* storage = _storage;
    _storage = other._storage;
    other._storage = storage;
  }

  T* get() const noexcept { return _object; }
  T* operator->() const noexcept { return _object; }
  T& operator*() const noexcept { return *_object; }
  explicit operator bool() const noexcept { return _object != nullptr; }

 private:
  void release() noexcept {
    if (_storage == nullptr) return;
    if (_storage->strong.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    _storage->dispose();
    // Without weak holders the block goes at once; the read spares the
    // atomic write in that common case.
    if (_storage->weak.load(std::memory_order_acquire) == 1 ||
        _storage->weak.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      _storage->destroyStorage();
    }
  }

  T* _object = nullptr;
  internal::SharedPtrStorageBase* _storage = nullptr;
};

}  // namespace qxhtl
