/*
 * Implements report values and the descriptions that own them, with all storage taken from the
 * platform allocator. Each value is built by its create function, which copies the caller's data,
 * and clone goes through create again, so copies share no memory. A description keeps its values
 * in a growing array and deletes them with itself. Memory shortage shows up as null or false, and
 * half-built objects are freed before returning. Equality tests kind() first, which is what makes
 * the downcasts that follow valid.
 */
#include <cstring>
#include <cwchar>

#include "qxmdbg/tStatus2Description.h"
#include "qxpalu/memory.h"

namespace nQXMDBG100 {

namespace {

// Null when the byte size would overflow size_t, so a huge count cannot wrap round to a small
// block.
template <class T>
T* allocateArray(size_t count) noexcept {
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(_memNewUsingCRT(count * sizeof(T), 0, nullptr));
}

}  // namespace

// Because this operator is noexcept, a new expression yields null on failure and skips the
// constructor. The null checks after each new in this code depend on that.
void* iReportable::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void iReportable::operator delete(void* p) noexcept { _memDelete(p); }
iReportable::~iReportable() = default;

// Null text is stored as empty text with its own terminator, so text() on a created item is never
// null.
tWideTextReportable* tWideTextReportable::create(const wchar_t* text, size_t length) noexcept {
  if (text == nullptr) length = 0;
  // Adding one for the terminator would wrap to 0 here.
  if (length == SIZE_MAX) return nullptr;
  wchar_t* copy = allocateArray<wchar_t>(length + 1);
  if (copy == nullptr) return nullptr;
  auto* item = new tWideTextReportable();
  if (item == nullptr) {
    _memDelete(copy);
    return nullptr;
  }
  if (length != 0) std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  item->_text = copy;
  item->_length = length;
  return item;
}

tWideTextReportable::~tWideTextReportable() { _memDelete(_text); }

iReportable* tWideTextReportable::clone() const noexcept { return create(_text, _length); }

bool tWideTextReportable::equals(const iReportable& other) const noexcept {
  if (other.kind() != kWideText) return false;
  const auto& o = static_cast<const tWideTextReportable&>(other);
  // Compares by length rather than up to a terminator, so embedded NUL characters count.
  return o._length == _length && (_length == 0 || std::wmemcmp(o._text, _text, _length) == 0);
}

tInt32ListReportable* tInt32ListReportable::create(const int32_t* values, size_t count) noexcept {
  if (values == nullptr) count = 0;
  // An empty list keeps a null pointer, which is why equals tests the count before calling memcmp.
  int32_t* copy = nullptr;
  if (count != 0) {
    copy = allocateArray<int32_t>(count);
    if (copy == nullptr) return nullptr;
  }
  auto* item = new tInt32ListReportable();
  if (item == nullptr) {
    _memDelete(copy);
    return nullptr;
  }
  if (count != 0) std::memcpy(copy, values, count * sizeof(int32_t));
  item->_values = copy;
  item->_count = count;
  return item;
}

tInt32ListReportable::~tInt32ListReportable() { _memDelete(_values); }

iReportable* tInt32ListReportable::clone() const noexcept { return create(_values, _count); }

bool tInt32ListReportable::equals(const iReportable& other) const noexcept {
  if (other.kind() != kInt32List) return false;
  const auto& o = static_cast<const tInt32ListReportable&>(other);
  return o._count == _count && (_count == 0 || std::memcmp(o._values, _values, _count * sizeof(int32_t)) == 0);
}

tInt32Reportable* tInt32Reportable::create(int32_t value) noexcept {
  auto* item = new tInt32Reportable();
  if (item != nullptr) item->_value = value;
  return item;
}

tInt32Reportable::~tInt32Reportable() = default;

iReportable* tInt32Reportable::clone() const noexcept { return create(_value); }

bool tInt32Reportable::equals(const iReportable& other) const noexcept {
  return other.kind() == kInt32 && static_cast<const tInt32Reportable&>(other)._value == _value;
}

// Null bytes leave the identity all zero, from the member's initializer.
tGUIDReportable* tGUIDReportable::create(const uint8_t* bytes) noexcept {
  auto* item = new tGUIDReportable();
  if (item != nullptr && bytes != nullptr) std::memcpy(item->_bytes, bytes, kSize);
  return item;
}

tGUIDReportable::~tGUIDReportable() = default;

iReportable* tGUIDReportable::clone() const noexcept { return create(_bytes); }

bool tGUIDReportable::equals(const iReportable& other) const noexcept {
  return other.kind() == kGUID && std::memcmp(static_cast<const tGUIDReportable&>(other)._bytes, _bytes, kSize) == 0;
}

void* tStatus2Description::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void tStatus2Description::operator delete(void* p) noexcept { _memDelete(p); }

tStatus2Description::tStatus2Description() noexcept = default;

tStatus2Description::~tStatus2Description() {
  for (size_t i = 0; i < _count; ++i) delete _items[i].value;
  _memDelete(_items);
}

tStatus2Description* tStatus2Description::clone() const noexcept {
  auto* copy = new tStatus2Description();
  if (copy == nullptr) return nullptr;
  if (copy->copyItemsFrom(*this)) return copy;
  delete copy;
  return nullptr;
}

// Order matters: the same items added in a different order compare unequal. The description's own
// status is not compared.
bool tStatus2Description::equals(const tStatus2Description& other) const noexcept {
  if (other.kind() != kind() || other._count != _count) return false;
  for (size_t i = 0; i < _count; ++i) {
    if (_items[i].key != other._items[i].key || !_items[i].value->equals(*other._items[i].value)) return false;
  }
  return true;
}

bool tStatus2Description::addReportItem(int32_t key, iReportable* value) noexcept {
  // The overloads below pass the result of create straight in, so a failed allocation there
  // arrives as null and becomes false.
  if (value == nullptr) return false;
  if (_count == _capacity) {
    // Capacity goes 0, 4, 8, 16; the comparison on the next line catches a doubling that wrapped.
    size_t capacity = _capacity == 0 ? 4 : _capacity * 2;
    tItem* items = capacity > _capacity ? allocateArray<tItem>(capacity) : nullptr;
    if (items == nullptr) {
      delete value;
      return false;
    }
    // The items hold plain pointers, so a byte copy moves ownership to the new array. The old
    // array is then freed without deleting the values.
    if (_count != 0) std::memcpy(static_cast<void*>(items), _items, _count * sizeof(tItem));
    _memDelete(_items);
    _items = items;
    _capacity = capacity;
  }
  _items[_count++] = tItem{key, value};
  return true;
}

bool tStatus2Description::addReportItem(int32_t key, const wchar_t* text) noexcept {
  return addReportItem(key, tWideTextReportable::create(text, text != nullptr ? std::wcslen(text) : 0));
}

bool tStatus2Description::addReportItem(int32_t key, const int32_t* values, size_t count) noexcept {
  return addReportItem(key, tInt32ListReportable::create(values, count));
}

// An index past the end gives 0, which can also be a real key; getReportItemCount tells them
// apart.
int32_t tStatus2Description::getReportItemKey(size_t index) const noexcept {
  return index < _count ? _items[index].key : 0;
}

const iReportable* tStatus2Description::getReportItemValue(size_t index) const noexcept {
  return index < _count ? _items[index].value : nullptr;
}

// Only the first item with the key decides. With items {3, text} and {7, [5, 9]}, index 1 gives 9
// and index 2 gives 0.
int32_t tStatus2Description::getUsageTypeAtIndex(size_t index) const noexcept {
  for (size_t i = 0; i < _count; ++i) {
    if (_items[i].key != kUsageTypeKey) continue;
    if (_items[i].value->kind() != iReportable::kInt32List) return 0;
    const auto& list = static_cast<const tInt32ListReportable&>(*_items[i].value);
    return index < list.count() ? list.values()[index] : 0;
  }
  return 0;
}

// Appends to the items already held. After a failure the items copied so far remain, so both clone
// functions here delete the partial copy.
bool tStatus2Description::copyItemsFrom(const tStatus2Description& other) noexcept {
  for (size_t i = 0; i < other._count; ++i) {
    if (!addReportItem(other._items[i].key, other._items[i].value->clone())) return false;
  }
  return true;
}

tJSONStatusDescription::tJSONStatusDescription() noexcept = default;

tJSONStatusDescription::~tJSONStatusDescription() { _memDelete(_json); }

tStatus2Description* tJSONStatusDescription::clone() const noexcept {
  auto* copy = new tJSONStatusDescription();
  if (copy == nullptr) return nullptr;
  // Text that was never set is skipped, so the copy stays unset too instead of allocating an empty
  // string.
  if ((_json == nullptr || copy->setJSON(_json)) && copy->copyItemsFrom(*this)) return copy;
  delete copy;
  return nullptr;
}

// The base comparison must come first, since it proves the other object has the same kind before
// the cast. Unset and empty text compare equal.
bool tJSONStatusDescription::equals(const tStatus2Description& other) const noexcept {
  if (!tStatus2Description::equals(other)) return false;
  return std::strcmp(getJSON(), static_cast<const tJSONStatusDescription&>(other).getJSON()) == 0;
}

bool tJSONStatusDescription::setJSON(const char* text) noexcept {
  if (text == nullptr) text = "";
  size_t length = std::strlen(text);
  char* copy = allocateArray<char>(length + 1);
  if (copy == nullptr) return false;
  std::memcpy(copy, text, length + 1);
  // The old text goes only after the copy is complete, so passing in this object's own getJSON()
  // works. Pointers obtained earlier from getJSON() end here.
  _memDelete(_json);
  _json = copy;
  return true;
}

const char* tJSONStatusDescription::getJSON() const noexcept { return _json != nullptr ? _json : ""; }

}  // namespace nQXMDBG100
