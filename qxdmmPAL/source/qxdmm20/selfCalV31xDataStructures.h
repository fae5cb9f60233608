#pragma once
// What passes between the self-calibration's measurements, its computation
// and its logs: counted arrays of constant entries, the set of the seven
// constant groups, and the counted array of measured value arrays. Each
// counted array is one block from the runtime allocator: its count, then the
// elements. Failed allocations record -50352; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <new>

#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// A block of `count` elements of T behind the count.
template <class T>
class tCountedBlock {
 public:
  // Null, with -50352 recorded at `line` of the data structures' unit, when
  // the block cannot be had; a negative count is taken as 0.
  static tCountedBlock* create(int32_t count, nQXMDBG100::tStatus2& status, int line) noexcept;
  static void destroy(tCountedBlock* block) noexcept;

  int32_t count() const noexcept { return _count; }
  T* data() noexcept { return std::launder(reinterpret_cast<T*>(this + 1)); }
  const T* data() const noexcept { return std::launder(reinterpret_cast<const T*>(this + 1)); }
  T& operator[](int32_t i) noexcept { return data()[i]; }
  const T& operator[](int32_t i) const noexcept { return data()[i]; }

 private:
  explicit tCountedBlock(int32_t count) noexcept : _count(count) {}
  alignas(alignof(T) > 8 ? alignof(T) : 8) int32_t _count;
};

// A constant entry: slope in measurement units per raw count, offset and
// auto-zero offset.
struct tSelfCalConstant {
  double slope;
  double offset;
  double azOffset;
};

// A counted array of constant entries and its operations beside create and
// destroy.
using tSelfCalConstantArray = tCountedBlock<tSelfCalConstant>;

// A new array with the count and the entries of `source`; null, with -50352,
// when it cannot be had.
tSelfCalConstantArray* duplicateConstantArray(const tSelfCalConstantArray& source,
                                              nQXMDBG100::tStatus2& status) noexcept;
// The entries of `source` into `target`; counts that differ record -50150
// and copy nothing.
void copyConstantArray(const tSelfCalConstantArray& source, tSelfCalConstantArray& target,
                       nQXMDBG100::tStatus2& status) noexcept;

// The seven constant groups, in this order everywhere (logs included).
enum tSelfCalGroup : int32_t {
  kGroupDCVoltage,
  kGroupACVoltage,
  kGroupDCCurrent,
  kGroupACCurrent,
  kGroupResistance2Wire,
  kGroupResistance4Wire,
  kGroupACVoltageDCCoupled,
  kSelfCalGroupCount,
};

// The group names the logs give.
inline constexpr const char* kSelfCalGroupNames[kSelfCalGroupCount] = {
    "DC Volts", "AC Volts", "DC Current", "AC Current", "2-wire Resistance", "4-wire Resistance", "ACV-DCC ACRMS",
};

// The seven arrays of a constant set; the set owns them.
class tSelfCalConstantSet {
 public:
  tSelfCalConstantSet() noexcept = default;
  ~tSelfCalConstantSet() { release(); }
  tSelfCalConstantSet(const tSelfCalConstantSet&) = delete;
  tSelfCalConstantSet& operator=(const tSelfCalConstantSet&) = delete;

  // Creates every group with its count; nothing when the status holds an
  // error. A failure leaves the groups made so far.
  void create(const int32_t (&counts)[kSelfCalGroupCount], nQXMDBG100::tStatus2& status) noexcept;
  // Creates every group with the count of the same group of `shape`.
  void createLike(const tSelfCalConstantSet& shape, nQXMDBG100::tStatus2& status) noexcept;
  void release() noexcept;
  // True when every group exists.
  bool complete() const noexcept;

  tSelfCalConstantArray* groups[kSelfCalGroupCount] = {};
};

// One measured value array: the even or the odd readings of a
// configuration's fetch.
using tSelfCalValueArray = tCountedBlock<double>;

// A counted array of value arrays: entry 2k holds configuration k's even
// readings, entry 2k + 1 its odd ones.
class tSelfCalMeasurementArray {
 public:
  tSelfCalMeasurementArray() noexcept = default;
  ~tSelfCalMeasurementArray() { release(); }
  tSelfCalMeasurementArray(const tSelfCalMeasurementArray&) = delete;
  tSelfCalMeasurementArray& operator=(const tSelfCalMeasurementArray&) = delete;

  // `count` value arrays of `values` doubles each, zeroed; nothing when the
  // status holds an error. A failure releases what was made.
  void create(int32_t count, int32_t values, nQXMDBG100::tStatus2& status) noexcept;
  void release() noexcept;

  int32_t count() const noexcept { return _entries != nullptr ? _entries->count() : 0; }
  // Null for an index outside the array.
  tSelfCalValueArray* entry(int32_t i) noexcept;
  const tSelfCalValueArray* entry(int32_t i) const noexcept;

 private:
  tCountedBlock<tSelfCalValueArray*>* _entries = nullptr;
};

// The readings a configuration's fetch gives, split into its two entries.
inline constexpr int32_t kSelfCalReadingsPerConfiguration = 16;
inline constexpr int32_t kSelfCalValuesPerEntry = kSelfCalReadingsPerConfiguration / 2;

}  // namespace nQXDMM220
