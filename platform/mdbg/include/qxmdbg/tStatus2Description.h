#pragma once
// Descriptions attached to a tStatus2. Objects of these classes are allocated
// and freed through the platform allocator by their own operators, so a
// description made in one library can be deleted by another.

#include <cstddef>
#include <cstdint>

#include "qxmdbg/export.h"

namespace nQXORB100 {
class iDataWriter;
class iDataReader;
}  // namespace nQXORB100

namespace nQXMDBG100 {

// Value of a report item. New kinds derive from this base.
class QXMDBG_API iReportable {
 public:
  enum tKind : int32_t { kWideText = 1, kInt32List = 2, kInt32 = 3, kGUID = 4 };

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~iReportable();
  virtual int32_t kind() const noexcept = 0;
  // Null when the copy cannot be allocated.
  virtual iReportable* clone() const noexcept = 0;
  virtual bool equals(const iReportable& other) const noexcept = 0;
};

class QXMDBG_API tWideTextReportable final : public iReportable {
 public:
  // Null when the text cannot be copied.
  static tWideTextReportable* create(const wchar_t* text, size_t length) noexcept;
  ~tWideTextReportable() override;
  int32_t kind() const noexcept override { return kWideText; }
  iReportable* clone() const noexcept override;
  bool equals(const iReportable& other) const noexcept override;
  const wchar_t* text() const noexcept { return _text; }
  size_t length() const noexcept { return _length; }

 private:
  tWideTextReportable() noexcept = default;
  wchar_t* _text = nullptr;
  size_t _length = 0;
};

class QXMDBG_API tInt32ListReportable final : public iReportable {
 public:
  static tInt32ListReportable* create(const int32_t* values, size_t count) noexcept;
  ~tInt32ListReportable() override;
  int32_t kind() const noexcept override { return kInt32List; }
  iReportable* clone() const noexcept override;
  bool equals(const iReportable& other) const noexcept override;
  const int32_t* values() const noexcept { return _values; }
  size_t count() const noexcept { return _count; }

 private:
  tInt32ListReportable() noexcept = default;
  int32_t* _values = nullptr;
  size_t _count = 0;
};

// One int32 value.
class QXMDBG_API tInt32Reportable final : public iReportable {
 public:
  static tInt32Reportable* create(int32_t value) noexcept;
  ~tInt32Reportable() override;
  int32_t kind() const noexcept override { return kInt32; }
  iReportable* clone() const noexcept override;
  bool equals(const iReportable& other) const noexcept override;
  int32_t value() const noexcept { return _value; }

 private:
  tInt32Reportable() noexcept = default;
  int32_t _value = 0;
};

// A 16-byte identity (a device's GUID), the bytes in order.
class QXMDBG_API tGUIDReportable final : public iReportable {
 public:
  static constexpr size_t kSize = 16;
  static tGUIDReportable* create(const uint8_t* bytes) noexcept;
  ~tGUIDReportable() override;
  int32_t kind() const noexcept override { return kGUID; }
  iReportable* clone() const noexcept override;
  bool equals(const iReportable& other) const noexcept override;
  const uint8_t* bytes() const noexcept { return _bytes; }

 private:
  tGUIDReportable() noexcept = default;
  uint8_t _bytes[kSize] = {};
};

// The reportable of an intrinsic type: tIntrinsicTypeReportable<int32_t>
// (one int32) and tIntrinsicTypeReportable<wchar_t*> (wide text).
template <class T>
struct tIntrinsicTypeReportableOf;
template <>
struct tIntrinsicTypeReportableOf<int32_t> {
  using type = tInt32Reportable;
};
template <>
struct tIntrinsicTypeReportableOf<wchar_t*> {
  using type = tWideTextReportable;
};
template <class T>
using tIntrinsicTypeReportable = typename tIntrinsicTypeReportableOf<T>::type;

// A description made of report items {int32 key, value}, in the order added.
//
// Subclassing: a library's own description derives from this class, returns
// a kind of its own (kFirstSubclassKind or above) from kind(), and overrides
// clone (copying the items with copyItemsFrom) and equals. Whatever else it
// holds should also be added as report items: a status carries only the items
// through its serialized form, which restores a subclass as a plain
// description of kind kReportItems.
class QXMDBG_API tStatus2Description {
 public:
  enum tKind : int32_t { kReportItems = 1, kJSON = 2, kFirstSubclassKind = 100 };

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  tStatus2Description() noexcept;
  virtual ~tStatus2Description();
  tStatus2Description(const tStatus2Description&) = delete;
  tStatus2Description& operator=(const tStatus2Description&) = delete;

  // The dynamic type, instead of a cast.
  virtual int32_t kind() const noexcept { return kReportItems; }
  // A deep copy, or null when memory is short.
  virtual tStatus2Description* clone() const noexcept;
  virtual bool equals(const tStatus2Description& other) const noexcept;

  // Appends an item; the description takes ownership of `value` even on
  // failure. False when memory is short.
  bool addReportItem(int32_t key, iReportable* value) noexcept;
  bool addReportItem(int32_t key, const wchar_t* text) noexcept;
  bool addReportItem(int32_t key, const int32_t* values, size_t count) noexcept;

  size_t getReportItemCount() const noexcept { return _count; }
  int32_t getReportItemKey(size_t index) const noexcept;
  const iReportable* getReportItemValue(size_t index) const noexcept;
  // The index-th int32 of the first usage-type item (key kUsageTypeKey), or 0
  // when there is none, it is not an int32 list or the index is beyond it.
  int32_t getUsageTypeAtIndex(size_t index) const noexcept;

  static constexpr int32_t kUsageTypeKey = 7;

  // The description's own status: where its builder records an item that
  // could not be added (-50352). It starts at 0, keeps the first error and
  // is neither copied by clone nor serialized.
  int32_t getStatus() const noexcept { return _status; }
  // Stores the code when the held one is 0, or a warning and the new one an
  // error.
  void setStatus(int32_t code) noexcept {
    if (code != 0 && (_status == 0 || (code < 0 && _status > 0))) _status = code;
  }

 protected:
  bool copyItemsFrom(const tStatus2Description& other) noexcept;

 private:
  struct tItem {
    int32_t key;
    iReportable* value;
  };
  tItem* _items = nullptr;
  size_t _count = 0;
  size_t _capacity = 0;
  int32_t _status = 0;
};

// A description holding one JSON text.
class QXMDBG_API tJSONStatusDescription final : public tStatus2Description {
 public:
  tJSONStatusDescription() noexcept;
  ~tJSONStatusDescription() override;
  int32_t kind() const noexcept override { return kJSON; }
  tStatus2Description* clone() const noexcept override;
  bool equals(const tStatus2Description& other) const noexcept override;

  // Keeps a copy of the text; false when memory is short (the old text stays).
  bool setJSON(const char* text) noexcept;
  // "" when none was set.
  const char* getJSON() const noexcept;

 private:
  char* _json = nullptr;
};

}  // namespace nQXMDBG100
