/*
 * Holds the outcome of error handling: a code, a tag and a wide text, which is moved in on
 * construction and copied out on reading.
 */
#include "qxsecm/tErrorHandlerResult.h"

#include "qxerr/tFixedStatus.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/nString.h"

namespace nQXSECM100 {

tErrorHandlerResult::tErrorHandlerResult(int32_t code, int32_t tag, qxstd::wstring&& text) noexcept
    : _code(code), _tag(tag), _text(static_cast<qxstd::wstring&&>(text)) {}

tErrorHandlerResult::~tErrorHandlerResult() = default;

void tErrorHandlerResult::setCode(int32_t code) noexcept { _code = code; }
int32_t tErrorHandlerResult::getCode() const noexcept { return _code; }
void tErrorHandlerResult::setTag(int32_t tag) noexcept { _tag = tag; }
int32_t tErrorHandlerResult::getTag() const noexcept { return _tag; }

void tErrorHandlerResult::setText(const qxstd::wstring& text) noexcept {
  // Clears an earlier failure first, since getTextNarrow would otherwise still see it and return
  // the fallback.
  _text.clearFailure();
  _text.assign(text.c_str(), text.size());
}

qxstd::wstring tErrorHandlerResult::getText() const noexcept {
  qxstd::wstring copy;
  copy.assign(_text.c_str(), _text.size());
  return copy;
}

qxstd::string tErrorHandlerResult::getTextNarrow() const noexcept {
  qxstd::string narrow;
  tFixedStatus status = tFixedStatus::make();
  nString::wideToNarrowChecked(_text, narrow, codePageForLanguage(0), status);
  // The status is local, so a caller learns of a failed conversion only by receiving the fallback
  // text. Clearing first drops partial output.
  if (status.isError() || _text.failed()) {
    narrow.clear();
    narrow.assign(kNarrowFallback);
  }
  return narrow;
}

}  // namespace nQXSECM100
