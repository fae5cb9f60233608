/*
 * Helpers for wide strings that keep a 32-bit count directly in front of the first character, so a
 * handle points past the start of its allocation. The two conversions share one path:
 * comStringToInteger narrows the text with comStringToNarrow and then scans the result. Both
 * return at once when the status already holds an error, and a null handle reads as empty text.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/component.h"
#include "qxrt/sysApiString.h"

namespace {

constexpr char kUnit[] = "COMString";
constexpr char kTranslator[] = "mxlator_qxDMM";
constexpr uint32_t kConversionLine = 41;
constexpr uint32_t kMemoryLine = 48;
constexpr uint32_t kIntegerLine = 77;

void reportFault(qxerr::Status& status, uint32_t line, const char* usage) {
  tApalSourceLocation where{kUnit, line, qxrt::kComponent, qxrt::kSoftwareFaultConstant};
  if (!status.setError(qxrt::kSoftwareFault, where, nullptr)) return;
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kTranslator, status);
  writer.addUsageElaboration(usage);
}

}  // namespace

void sysApiStringClear(tSysApiString& handle) noexcept { handle = nullptr; }

uint32_t sysApiStringLength(const wchar_t* handle) noexcept {
  if (handle == nullptr) return 0;
  uint32_t count;
  // memcpy reads the count without needing the prefix to be aligned. The number comes back as
  // stored, with no conversion between bytes and characters.
  std::memcpy(&count, reinterpret_cast<const char*>(handle) - sizeof count, sizeof count);
  return count;
}

tSysApiString* sysApiStringOutPtr(tSysApiString& handle) noexcept { return &handle; }

void sysApiStringFree(tSysApiString& handle) noexcept {
  if (handle == nullptr) return;
  // The allocation begins at the count, so that address has to go to free, not the handle.
  std::free(reinterpret_cast<char*>(handle) - sizeof(uint32_t));
  handle = nullptr;
}

void comStringToNarrow(const wchar_t* handle, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const wchar_t* text = handle != nullptr ? handle : L"";
  // Measured in bytes of the locale's encoding, not in wide characters: a
  // multibyte character takes more than one.
  size_t length = std::wcstombs(nullptr, text, 0);
  if (length == static_cast<size_t>(-1)) {
    reportFault(status, kConversionLine, "String conversion failed");
    return;
  }
  tMemScratch<char> buffer(length + 1);
  if (buffer.data == nullptr) {
    reportFault(status, kMemoryLine, "Memory full");
    return;
  }
  // wcstombs does not count the terminator in its result, so success means exactly the length
  // measured above.
  if (std::wcstombs(buffer.data, text, length + 1) != length) {
    reportFault(status, kConversionLine, "String conversion failed");
    return;
  }
  out.assign(buffer.data, length, status);
}

void comStringToInteger(const wchar_t* handle, uint32_t& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String narrow;
  comStringToNarrow(handle, narrow, status);
  if (status.isError()) return;
  unsigned int value = 0;
  // Hexadecimal with or without a 0x prefix: "1F" and "0x1F" both give 31. Empty text makes sscanf
  // return EOF and is reported as well; out then keeps its old value.
  if (std::sscanf(narrow.c_str(), "%x", &value) != 1) {
    reportFault(status, kIntegerLine, "Integer not found in string!");
    return;
  }
  out = value;
}
