// Byte-for-character widening with no encoding: each byte is taken as a signed
// 8-bit value, so bytes from 0x80 up become negative wide values.

#include "conversionReport.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace nString {

size_t narrowToWideBuffer(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept {
  if (status.isError()) return 0;
  if (input == nullptr) length = 0;
  tOutputWindow<wchar_t> out{output, capacity};
  int32_t code = 0;
  for (size_t i = 0; i < length; ++i) {
    if (input[i] == '\0' && mode == kTerminated) break;
    if (!out.put(static_cast<wchar_t>(static_cast<signed char>(input[i])))) {
      code = qxrt::kBufferTooShort;
      break;
    }
  }
  if (mode == kTerminated && !out.terminate() && code == 0) code = qxrt::kBufferTooShort;
  if (code != 0) reportConversion(status, code, 24);
  return out.written;
}

}  // namespace nString
