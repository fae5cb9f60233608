// tStatus2 and its serialized form.
//
// Byte layout of writeExternal (each number most significant byte first, as
// the broker's streams write it; "block" is a 32-bit length and the bytes;
// "wide" is a 32-bit count of UTF-16 units and the units):
//
//   u8    format version, 1
//   i32   code
//   u8    parts: bit 0 implementation object, bit 1 description (only with
//         bit 0); other bits are 0
//   -- with bit 0:
//   block component (no NUL byte inside)
//   block file (no NUL byte inside)
//   i32   line
//   -- with bit 1:
//   u8    description kind: 1 report items (also for subclasses), 2 JSON text
//   u32   item count, then per item:
//         i32 key, u8 value kind, value:
//           kind 1, wide text: wide
//           kind 2, int32 list: u32 count, then count × i32
//           kind 3, int32: i32
//           kind 4, GUID: 16 × u8
//   -- description kind 2 only:
//   block JSON text (no NUL byte inside)
//
// readExternal reads into temporaries under a status of its own and commits
// only when that status stayed 0 and every field above was valid, so a
// truncated or forged stream never changes the object. Nothing it allocates is
// sized from a length field: strings are bounded by the reader, and lists grow
// with the values actually read.

#include <cstring>
#include <new>

#include "qxmdbg/tStatus2.h"
#include "qxorb/iDataReader.h"
#include "qxorb/iDataWriter.h"
#include "qxorb/tString.h"
#include "qxpalu/memory.h"

namespace nQXMDBG100 {

namespace {

constexpr int32_t kMemoryFull = -50352;
constexpr uint8_t kFormatVersion = 1;
constexpr uint8_t kHasImplementation = 1;
constexpr uint8_t kHasDescription = 2;

void record(int32_t& status, int32_t code) {
  if (status == 0 || (code < 0 && status > 0)) status = code;
}

// Owns a description until it is handed on.
class tDescriptionHolder {
 public:
  explicit tDescriptionHolder(tStatus2Description* d = nullptr) noexcept : _d(d) {}
  ~tDescriptionHolder() { delete _d; }
  tDescriptionHolder(const tDescriptionHolder&) = delete;
  tDescriptionHolder& operator=(const tDescriptionHolder&) = delete;
  tStatus2Description* get() const noexcept { return _d; }
  tStatus2Description* release() noexcept {
    tStatus2Description* d = _d;
    _d = nullptr;
    return d;
  }

 private:
  tStatus2Description* _d;
};

// Values of an int32 list as they are read; grows by doubling.
class tInt32Buffer {
 public:
  tInt32Buffer() noexcept = default;
  ~tInt32Buffer() { _memDelete(_values); }
  tInt32Buffer(const tInt32Buffer&) = delete;
  tInt32Buffer& operator=(const tInt32Buffer&) = delete;

  bool push(int32_t v) noexcept {
    if (_count == _capacity) {
      size_t capacity = _capacity == 0 ? 8 : _capacity * 2;
      if (capacity > SIZE_MAX / sizeof(int32_t)) return false;
      auto* p = static_cast<int32_t*>(_memNewUsingCRT(capacity * sizeof(int32_t), 0, nullptr));
      if (p == nullptr) return false;
      if (_count != 0) std::memcpy(p, _values, _count * sizeof(int32_t));
      _memDelete(_values);
      _values = p;
      _capacity = capacity;
    }
    _values[_count++] = v;
    return true;
  }
  const int32_t* values() const noexcept { return _values; }
  size_t count() const noexcept { return _count; }

 private:
  int32_t* _values = nullptr;
  size_t _count = 0;
  size_t _capacity = 0;
};

bool hasNul(const nQXORB100::tString& s) { return s.size() != 0 && std::memchr(s.data(), 0, s.size()) != nullptr; }

void writeText(nQXORB100::iDataWriter& writer, const char* text, int32_t& status) {
  writer.writeBlock(text, static_cast<uint32_t>(std::strlen(text)), status);
}

// Reads one report-item value; null with `status` or `malformed` set on failure.
iReportable* readReportable(nQXORB100::iDataReader& reader, int32_t& status, bool& malformed) {
  uint8_t kind = reader.readU8(status);
  if (status != 0) return nullptr;
  if (kind == iReportable::kWideText) {
    nQXORB100::tWString text;
    reader.readWideString(text, status);
    if (status != 0) return nullptr;
    iReportable* value = tWideTextReportable::create(text.data(), text.size());
    if (value == nullptr) record(status, kMemoryFull);
    return value;
  }
  if (kind == iReportable::kInt32) {
    int32_t v = reader.readI32(status);
    if (status != 0) return nullptr;
    iReportable* value = tInt32Reportable::create(v);
    if (value == nullptr) record(status, kMemoryFull);
    return value;
  }
  if (kind == iReportable::kGUID) {
    uint8_t bytes[tGUIDReportable::kSize];
    for (uint8_t& b : bytes) b = reader.readU8(status);
    if (status != 0) return nullptr;
    iReportable* value = tGUIDReportable::create(bytes);
    if (value == nullptr) record(status, kMemoryFull);
    return value;
  }
  if (kind != iReportable::kInt32List) {
    malformed = true;
    return nullptr;
  }
  uint32_t count = reader.readU32(status);
  tInt32Buffer values;
  for (uint32_t i = 0; i < count && status == 0; ++i) {
    int32_t v = reader.readI32(status);
    if (status == 0 && !values.push(v)) record(status, kMemoryFull);
  }
  if (status != 0) return nullptr;
  iReportable* value = tInt32ListReportable::create(values.values(), values.count());
  if (value == nullptr) record(status, kMemoryFull);
  return value;
}

tStatus2Description* readDescription(nQXORB100::iDataReader& reader, int32_t& status, bool& malformed) {
  uint8_t kind = reader.readU8(status);
  if (status != 0) return nullptr;
  if (kind != tStatus2Description::kReportItems && kind != tStatus2Description::kJSON) {
    malformed = true;
    return nullptr;
  }
  tDescriptionHolder description(kind == tStatus2Description::kJSON ? new tJSONStatusDescription()
                                                                    : new tStatus2Description());
  if (description.get() == nullptr) {
    record(status, kMemoryFull);
    return nullptr;
  }
  uint32_t count = reader.readU32(status);
  for (uint32_t i = 0; i < count && status == 0 && !malformed; ++i) {
    int32_t key = reader.readI32(status);
    if (status != 0) break;
    iReportable* value = readReportable(reader, status, malformed);
    if (value != nullptr && !description.get()->addReportItem(key, value)) record(status, kMemoryFull);
  }
  if (status != 0 || malformed) return nullptr;
  if (kind == tStatus2Description::kJSON) {
    nQXORB100::tString json;
    reader.readString(json, status);
    if (status != 0) return nullptr;
    if (hasNul(json)) {
      malformed = true;
      return nullptr;
    }
    auto* jsonDescription = static_cast<tJSONStatusDescription*>(description.get());
    if (json.size() != 0 && !jsonDescription->setJSON(json.data())) {
      record(status, kMemoryFull);
      return nullptr;
    }
  }
  return description.release();
}

void writeDescription(nQXORB100::iDataWriter& writer, const tStatus2Description& description, int32_t& status) {
  // A subclass travels as its report items.
  bool json = description.kind() == tStatus2Description::kJSON;
  writer.writeU8(static_cast<uint8_t>(json ? tStatus2Description::kJSON : tStatus2Description::kReportItems), status);
  size_t count = description.getReportItemCount();
  writer.writeU32(static_cast<uint32_t>(count), status);
  for (size_t i = 0; i < count && status >= 0; ++i) {
    writer.writeI32(description.getReportItemKey(i), status);
    const iReportable& value = *description.getReportItemValue(i);
    writer.writeU8(static_cast<uint8_t>(value.kind()), status);
    if (value.kind() == iReportable::kWideText) {
      const auto& text = static_cast<const tWideTextReportable&>(value);
      writer.writeWideString(text.text(), text.length(), status);
    } else if (value.kind() == iReportable::kInt32List) {
      const auto& list = static_cast<const tInt32ListReportable&>(value);
      writer.writeU32(static_cast<uint32_t>(list.count()), status);
      for (size_t k = 0; k < list.count() && status >= 0; ++k) writer.writeI32(list.values()[k], status);
    } else if (value.kind() == iReportable::kInt32) {
      writer.writeI32(static_cast<const tInt32Reportable&>(value).value(), status);
    } else if (value.kind() == iReportable::kGUID) {
      const uint8_t* bytes = static_cast<const tGUIDReportable&>(value).bytes();
      for (size_t k = 0; k < tGUIDReportable::kSize && status >= 0; ++k) writer.writeU8(bytes[k], status);
    } else {
      // A reportable kind defined elsewhere has no serialized form.
      record(status, kStatusSerializationCorrupt);
    }
  }
  if (json) {
    writeText(writer, static_cast<const tJSONStatusDescription&>(description).getJSON(), status);
  }
}

}  // namespace

// The implementation object and its two texts live in one platform block, so
// it is either there whole or not at all.
struct tStatus2::tImpl {
  const char* component;
  const char* file;
  int32_t line;
  tStatus2Description* description;

  // Null when the block cannot be allocated; the description stays the caller's.
  static tImpl* create(const char* component, size_t componentLength, const char* file, size_t fileLength, int32_t line,
                       tStatus2Description* description) noexcept {
    if (componentLength > SIZE_MAX / 4 || fileLength > SIZE_MAX / 4) return nullptr;
    void* block = _memNewUsingCRT(sizeof(tImpl) + componentLength + fileLength + 2, 0, nullptr);
    if (block == nullptr) return nullptr;
    char* texts = static_cast<char*>(block) + sizeof(tImpl);
    if (componentLength != 0) std::memcpy(texts, component, componentLength);
    texts[componentLength] = '\0';
    if (fileLength != 0) std::memcpy(texts + componentLength + 1, file, fileLength);
    texts[componentLength + 1 + fileLength] = '\0';
    return new (block) tImpl{texts, texts + componentLength + 1, line, description};
  }
  static tImpl* create(const char* component, const char* file, int32_t line,
                       tStatus2Description* description) noexcept {
    if (component == nullptr) component = "";
    if (file == nullptr) file = "";
    return create(component, std::strlen(component), file, std::strlen(file), line, description);
  }
  static void destroy(tImpl* impl) noexcept {
    if (impl == nullptr) return;
    delete impl->description;
    _memDelete(impl);
  }
};

tStatus2::~tStatus2() { _releaseImplementationObject(); }

void tStatus2::_releaseImplementationObject() noexcept {
  tImpl::destroy(_impl);
  _impl = nullptr;
}

void tStatus2::_allocateImplementationObject(int32_t newCode, const char* component, const char* file, int32_t line,
                                             tStatus2Description* description) noexcept {
  // The texts and the description may belong to the current object: copy and
  // detach before it goes.
  if (_impl != nullptr && description != nullptr && _impl->description == description) _impl->description = nullptr;
  tImpl* fresh = tImpl::create(component, file, line, description);
  if (fresh == nullptr) delete description;
  _releaseImplementationObject();
  _impl = fresh;
  code = newCode;
}

void tStatus2::_assign(const tStatus2& other) noexcept {
  if (&other == this) return;
  tImpl* fresh = nullptr;
  if (other._impl != nullptr) {
    tStatus2Description* description =
        other._impl->description != nullptr ? other._impl->description->clone() : nullptr;
    fresh = tImpl::create(other._impl->component, other._impl->file, other._impl->line, description);
    if (fresh == nullptr) delete description;
  }
  _releaseImplementationObject();
  _impl = fresh;
  code = other.code;
}

void tStatus2::setDescription(tStatus2Description* description) noexcept {
  if (_impl == nullptr) {
    if (description == nullptr) return;
    _impl = tImpl::create("", "", 0, description);
    if (_impl == nullptr) delete description;
    return;
  }
  if (_impl->description == description) return;
  delete _impl->description;
  _impl->description = description;
}

const char* tStatus2::getComponent() const noexcept { return _impl != nullptr ? _impl->component : ""; }
const char* tStatus2::getFile() const noexcept { return _impl != nullptr ? _impl->file : ""; }
int32_t tStatus2::getLine() const noexcept { return _impl != nullptr ? _impl->line : 0; }
const tStatus2Description* tStatus2::getDescription() const noexcept {
  return _impl != nullptr ? _impl->description : nullptr;
}

bool tStatus2::equals(const tStatus2& other) const noexcept {
  if (code != other.code || getLine() != other.getLine()) return false;
  if (std::strcmp(getComponent(), other.getComponent()) != 0 || std::strcmp(getFile(), other.getFile()) != 0) {
    return false;
  }
  const tStatus2Description* mine = getDescription();
  const tStatus2Description* theirs = other.getDescription();
  if (mine == nullptr || theirs == nullptr) return mine == theirs;
  return mine->equals(*theirs);
}

void tStatus2::writeExternal(nQXORB100::iDataWriter& writer, int32_t& status) const noexcept {
  if (status < 0) return;
  uint8_t parts = 0;
  if (_impl != nullptr) parts |= kHasImplementation;
  if (_impl != nullptr && _impl->description != nullptr) parts |= kHasDescription;
  writer.writeU8(kFormatVersion, status);
  writer.writeI32(code, status);
  writer.writeU8(parts, status);
  if (_impl == nullptr) return;
  writeText(writer, _impl->component, status);
  writeText(writer, _impl->file, status);
  writer.writeI32(_impl->line, status);
  if (_impl->description != nullptr) writeDescription(writer, *_impl->description, status);
}

void tStatus2::readExternal(nQXORB100::iDataReader& reader, int32_t& status) noexcept {
  if (status < 0) return;
  // A status of its own: a warning the caller already holds would hide 88800.
  int32_t local = 0;
  bool malformed = false;
  tImpl* fresh = nullptr;
  uint8_t version = reader.readU8(local);
  int32_t newCode = reader.readI32(local);
  uint8_t parts = reader.readU8(local);
  if (local == 0) {
    malformed =
        version != kFormatVersion || (parts & ~(kHasImplementation | kHasDescription)) != 0 || parts == kHasDescription;
  }
  if (local == 0 && !malformed && (parts & kHasImplementation) != 0) {
    nQXORB100::tString component;
    nQXORB100::tString file;
    reader.readString(component, local);
    reader.readString(file, local);
    int32_t line = reader.readI32(local);
    if (local == 0) malformed = hasNul(component) || hasNul(file);
    bool described = local == 0 && !malformed && (parts & kHasDescription) != 0;
    tDescriptionHolder description(described ? readDescription(reader, local, malformed) : nullptr);
    if (local == 0 && !malformed) {
      fresh = tImpl::create(component.data(), component.size(), file.data(), file.size(), line, description.get());
      if (fresh == nullptr) {
        record(local, kMemoryFull);
      } else {
        description.release();
      }
    }
  }
  if (local == 0 && malformed) local = kStatusSerializationCorrupt;
  if (local != 0) {
    // A failed read always changes the caller's status: a truncation that
    // cannot replace a held warning is reported as corrupt data.
    int32_t before = status;
    record(status, local);
    if (status == before) status = kStatusSerializationCorrupt;
    return;
  }
  _releaseImplementationObject();
  _impl = fresh;
  code = newCode;
}

}  // namespace nQXMDBG100
