/*
 * Allocates, copies and frees the counted arrays that carry constants and readings through
 * self-calibration. The template members are defined here and instantiated for three element
 * types, so a new element type needs its own instantiation line. The two owning classes release
 * what they hold before they create anew, and set their pointers to null on release. Failures
 * travel through the status; a create under a status that already holds an error leaves the old
 * contents in place.
 */
#include "qxdmm20/selfCalV31xDataStructures.h"

#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"selfCalV31xDataStructures"};

// Fixed tags, one per place of failure, recorded with the code to tell which step failed.
constexpr int kLineCountMismatch = 166;
constexpr int kLineConstantArray = 60;
constexpr int kLineDuplicate = 75;
constexpr int kLineEntries = 120;
constexpr int kLineValues = 130;

}  // namespace

template <class T>
tCountedBlock<T>* tCountedBlock<T>::create(int32_t count, nQXMDBG100::tStatus2& status, int line) noexcept {
  if (count < 0) count = 0;
  // The count is padded to 8 bytes so that the elements behind it start aligned: 13 constants take
  // 8 + 13 x 24 = 320 bytes.
  void* block = memAllocate(sizeof(tCountedBlock) + static_cast<size_t>(count) * sizeof(T));
  if (block == nullptr) {
    setCode(status, kStatus2MemoryFull, line);
    return nullptr;
  }
  auto* counted = new (block) tCountedBlock(count);
  // The elements are plain values: they begin their lives in the storage.
  std::memset(static_cast<void*>(counted + 1), 0, static_cast<size_t>(count) * sizeof(T));
  return counted;
}

template <class T>
void tCountedBlock<T>::destroy(tCountedBlock* block) noexcept {
  // Frees the block alone; arrays that its elements point to must be destroyed first.
  memFree(block);
}

template class tCountedBlock<tSelfCalConstant>;
template class tCountedBlock<double>;
template class tCountedBlock<tSelfCalValueArray*>;

tSelfCalConstantArray* duplicateConstantArray(const tSelfCalConstantArray& source,
                                              nQXMDBG100::tStatus2& status) noexcept {
  tSelfCalConstantArray* copy = tSelfCalConstantArray::create(source.count(), status, kLineDuplicate);
  if (copy != nullptr) {
    std::memcpy(copy->data(), source.data(), static_cast<size_t>(source.count()) * sizeof(tSelfCalConstant));
  }
  return copy;
}

void copyConstantArray(const tSelfCalConstantArray& source, tSelfCalConstantArray& target,
                       nQXMDBG100::tStatus2& status) noexcept {
  // The copy length comes from the source, so a shorter target would be overrun without this
  // check.
  if (source.count() != target.count()) return setCode(status, kUnsupportedMode, kLineCountMismatch);
  std::memcpy(target.data(), source.data(), static_cast<size_t>(source.count()) * sizeof(tSelfCalConstant));
}

void tSelfCalConstantSet::create(const int32_t (&counts)[kSelfCalGroupCount], nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  release();
  for (int g = 0; g < kSelfCalGroupCount; ++g) {
    groups[g] = tSelfCalConstantArray::create(counts[g], status, kLineConstantArray);
    // Later groups are still null from release(), so complete() then returns false.
    if (groups[g] == nullptr) return;
  }
}

void tSelfCalConstantSet::createLike(const tSelfCalConstantSet& shape, nQXMDBG100::tStatus2& status) noexcept {
  int32_t counts[kSelfCalGroupCount] = {};
  // The counts are read before create() releases anything, so a set can serve as its own shape. A
  // missing group becomes an empty array, not a null one.
  for (int g = 0; g < kSelfCalGroupCount; ++g) counts[g] = shape.groups[g] != nullptr ? shape.groups[g]->count() : 0;
  create(counts, status);
}

void tSelfCalConstantSet::release() noexcept {
  for (tSelfCalConstantArray*& group : groups) {
    tSelfCalConstantArray::destroy(group);
    group = nullptr;
  }
}

bool tSelfCalConstantSet::complete() const noexcept {
  for (const tSelfCalConstantArray* group : groups) {
    if (group == nullptr) return false;
  }
  return true;
}

void tSelfCalMeasurementArray::create(int32_t count, int32_t values, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  release();
  _entries = tCountedBlock<tSelfCalValueArray*>::create(count, status, kLineEntries);
  if (_entries == nullptr) return;
  for (int32_t i = 0; i < _entries->count(); ++i) {
    (*_entries)[i] = tSelfCalValueArray::create(values, status, kLineValues);
    // The slots not yet reached are still zero from the block's creation, so release() meets no
    // stray pointers.
    if ((*_entries)[i] == nullptr) return release();
  }
}

void tSelfCalMeasurementArray::release() noexcept {
  if (_entries == nullptr) return;
  for (int32_t i = 0; i < _entries->count(); ++i) tSelfCalValueArray::destroy((*_entries)[i]);
  tCountedBlock<tSelfCalValueArray*>::destroy(_entries);
  _entries = nullptr;
}

tSelfCalValueArray* tSelfCalMeasurementArray::entry(int32_t i) noexcept {
  // count() is 0 without a block, so _entries is dereferenced only when it exists.
  return i >= 0 && i < count() ? (*_entries)[i] : nullptr;
}

const tSelfCalValueArray* tSelfCalMeasurementArray::entry(int32_t i) const noexcept {
  return i >= 0 && i < count() ? (*_entries)[i] : nullptr;
}

}  // namespace nQXDMM220
