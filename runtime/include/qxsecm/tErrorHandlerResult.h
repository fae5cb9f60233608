#pragma once
// What an error handler answers: a code, a tag and a wide text.

#include <cstdint>

#include "qxstd/String.h"

namespace nQXSECM100 {

class tErrorHandlerResult {
 public:
  // The narrow text given when the wide one cannot be converted.
  static constexpr char kNarrowFallback[] =
      "There was an error when trying to build the elaboration string for this error.";

  tErrorHandlerResult() noexcept = default;
  tErrorHandlerResult(int32_t code, int32_t tag, qxstd::wstring&& text) noexcept;
  tErrorHandlerResult(tErrorHandlerResult&& other) noexcept = default;
  tErrorHandlerResult& operator=(tErrorHandlerResult&& other) noexcept = default;
  virtual ~tErrorHandlerResult();

  virtual void setCode(int32_t code) noexcept;
  virtual int32_t getCode() const noexcept;
  virtual void setTag(int32_t tag) noexcept;
  virtual int32_t getTag() const noexcept;
  // A copy of `text`; when memory is short the text keeps its failure flag.
  virtual void setText(const qxstd::wstring& text) noexcept;
  // A copy, with its failure flag set when memory is short.
  virtual qxstd::wstring getText() const noexcept;
  // The text in the locale's narrow encoding, or kNarrowFallback when it
  // cannot be converted or is incomplete.
  virtual qxstd::string getTextNarrow() const noexcept;

 private:
  int32_t _code = 0;
  int32_t _tag = 0;
  qxstd::wstring _text;
};

}  // namespace nQXSECM100
