#pragma once
// tStatus2: the status object passed by reference through the driver
// framework. `code` is read directly: negative error, positive warning, 0
// success. The implementation object holds component, file, line and an
// optional description; it is allocated through the platform allocator, and
// when that fails the code is still stored.

#include <cstdint>

#include "qxmdbg/export.h"
#include "qxmdbg/tStatus2Description.h"

namespace nQXORB100 {
class iDataWriter;
class iDataReader;
}  // namespace nQXORB100

namespace nQXMDBG100 {

// Status the reader reports when serialized status data is malformed.
inline constexpr int32_t kStatusSerializationCorrupt = -50160;

class QXMDBG_API tStatus2 {
 public:
  tStatus2() noexcept : code(0), _impl(nullptr) {}
  tStatus2(const tStatus2& other) noexcept : code(0), _impl(nullptr) { _assign(other); }
  tStatus2& operator=(const tStatus2& other) noexcept {
    _assign(other);
    return *this;
  }
  ~tStatus2();

  bool isFatal() const noexcept { return code < 0; }
  bool isNotFatal() const noexcept { return code >= 0; }

  // Stores the code and its source unconditionally, replacing the previous
  // implementation object; takes ownership of `description` (may be null).
  void _allocateImplementationObject(int32_t newCode, const char* component, const char* file, int32_t line,
                                     tStatus2Description* description) noexcept;
  // Takes the other status's code and a copy of its implementation object.
  void _assign(const tStatus2& other) noexcept;
  // Frees the implementation object.
  void _releaseImplementationObject() noexcept;
  // Attaches a description (ownership passes) to the implementation object,
  // creating one when there is none; the description is deleted on failure.
  void setDescription(tStatus2Description* description) noexcept;

  const char* getComponent() const noexcept;  // "" when none
  const char* getFile() const noexcept;       // "" when none
  int32_t getLine() const noexcept;
  const tStatus2Description* getDescription() const noexcept;
  bool hasImplementationObject() const noexcept { return _impl != nullptr; }

  // Stores a non-zero code with its source when the held code is 0, or when
  // the held code is a warning and the new one an error.
  void setCode(int32_t newCode, const char* component, const char* file, int32_t line) noexcept {
    if (newCode == 0) return;
    if (code == 0 || (newCode < 0 && code > 0)) _allocateImplementationObject(newCode, component, file, line, nullptr);
  }
  // Copies the other status into this one under the same rule.
  void merge(const tStatus2& other) noexcept {
    if (other.code == 0) return;
    if (code == 0 || (other.code < 0 && code > 0)) _assign(other);
  }
  void clear() noexcept {
    _releaseImplementationObject();
    code = 0;
  }

  // Code, source and description, through the object broker's streams (byte
  // layout in tStatus2.cpp). A report item of a kind this library does not
  // define cannot be written: kStatusSerializationCorrupt.
  void writeExternal(nQXORB100::iDataWriter& writer, int32_t& status) const noexcept;
  // Restores what writeExternal wrote. Leaves this status unchanged and the
  // reader status non-zero when the reader reported anything (88800 included)
  // or the data is malformed (kStatusSerializationCorrupt). A failed read
  // always changes the reader status: when it held a warning that 88800 cannot
  // replace, it becomes kStatusSerializationCorrupt. Memory shortage: -50352.
  void readExternal(nQXORB100::iDataReader& reader, int32_t& status) noexcept;

  // Same code, source and description.
  bool equals(const tStatus2& other) const noexcept;

  int32_t code;

 private:
  struct tImpl;
  tImpl* _impl;
};

}  // namespace nQXMDBG100
