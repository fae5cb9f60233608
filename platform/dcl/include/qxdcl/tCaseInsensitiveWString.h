#pragma once
// Case-insensitive wide text, the value type of text device attributes.
//
// tCaseInsensitiveWString keeps its characters on the platform allocator and
// compares them ignoring the case of ASCII letters, the C locale's rule,
// whatever the locale of the process or the thread. tValue of it is the
// attribute value holding one; built from (text, status), it copies the text
// and reports -50352 when it cannot, holding "" then.
//
//   nQXAVL100::tValue<nQXDMXS100::tCaseInsensitiveWString> digest(text, status);
//   value.assign(digest, status);
//   value.getAs<nQXDMXS100::tCaseInsensitiveWString>()->c_str();

#include <cstddef>
#include <cstdint>

#include "qxdcl/export.h"
#include "qxdcl/tValue.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tString.h"

namespace nQXDMXS100 {

class QXDCL_API tCaseInsensitiveWString {
 public:
  tCaseInsensitiveWString() noexcept = default;
  tCaseInsensitiveWString(const tCaseInsensitiveWString&) = delete;
  tCaseInsensitiveWString& operator=(const tCaseInsensitiveWString&) = delete;

  // Replaces the text by a copy; false (the old text kept) when memory is
  // short.
  bool assign(const wchar_t* text, size_t length) noexcept;

  const wchar_t* c_str() const noexcept { return _text.data(); }
  size_t size() const noexcept { return _text.size(); }

  bool equals(const wchar_t* text, size_t length) const noexcept;
  bool equals(const tCaseInsensitiveWString& other) const noexcept { return equals(other.c_str(), other.size()); }

 private:
  nQXORB100::tWString _text;
};

}  // namespace nQXDMXS100

namespace nQXAVL100 {

template <>
struct tValueType<nQXDMXS100::tCaseInsensitiveWString> {
  static constexpr uint32_t kTypeCode = 6;
};

template <>
class QXDCL_API tValue<nQXDMXS100::tCaseInsensitiveWString> final : public iValue {
 public:
  // Nothing is copied on an error status.
  tValue(const nQXORB100::tWString& text, nQXMDBG100::tStatus2& status) noexcept;

  const nQXDMXS100::tCaseInsensitiveWString& get() const noexcept { return _value; }
  uint32_t getTypeCode() const noexcept override;
  // Null when the copy cannot be made.
  iValue* clone() const noexcept override;

 private:
  tValue() noexcept = default;

  nQXDMXS100::tCaseInsensitiveWString _value;
};

}  // namespace nQXAVL100
