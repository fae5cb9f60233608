/*
 * Implements the case-insensitive text and the attribute value that holds one. Copying text can
 * fail, so the constructor reports failure through its status and clone through a null result.
 */
#include "qxdcl/tCaseInsensitiveWString.h"

#include "qxneutral/asciiCase.h"

namespace nQXDMXS100 {

bool tCaseInsensitiveWString::assign(const wchar_t* text, size_t length) noexcept { return _text.assign(text, length); }

bool tCaseInsensitiveWString::equals(const wchar_t* text, size_t length) const noexcept {
  // The lengths are compared first, so "ab" against "abc" is unequal without reading a character,
  // and the comparison stays within both texts.
  return length == _text.size() && qxneutral::equalsAsciiCaseless(_text.data(), text, length);
}

}  // namespace nQXDMXS100

namespace nQXAVL100 {

tValue<nQXDMXS100::tCaseInsensitiveWString>::tValue(const nQXORB100::tWString& text,
                                                    nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!_value.assign(text.data(), text.size())) status.setCode(-50352, "qxdclu", "tCaseInsensitiveWString", __LINE__);
}

uint32_t tValue<nQXDMXS100::tCaseInsensitiveWString>::getTypeCode() const noexcept {
  return tValueType<nQXDMXS100::tCaseInsensitiveWString>::kTypeCode;
}

iValue* tValue<nQXDMXS100::tCaseInsensitiveWString>::clone() const noexcept {
  auto* copy = new tValue();
  if (copy == nullptr) return nullptr;
  // A failed copy is deleted here, so a caller never gets a value with missing text.
  if (!copy->_value.assign(_value.c_str(), _value.size())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace nQXAVL100
