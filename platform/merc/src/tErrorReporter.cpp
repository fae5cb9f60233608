/*
 * Turns a status into report text, built piece by piece in a local string that reaches the caller
 * only when complete. The fixed lines come first, then the description, rendered according to its
 * kind.
 */
#include "qxmerc/tErrorReporter.h"

#include <cwchar>

namespace nQXMERC100 {
namespace {

// Component, file and JSON texts are narrow ASCII or UTF-8; each byte above
// 0x7F becomes one character, which keeps the report readable and total.
void appendNarrow(std::wstring& out, const char* text) {
  // The step through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
  // character 0x00E9, not a huge value.
  for (; *text != '\0'; ++text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
}

void appendDescription(std::wstring& out, const nQXMDBG100::tStatus2Description& description) {
  if (description.kind() == nQXMDBG100::tStatus2Description::kJSON) {
    appendNarrow(out, static_cast<const nQXMDBG100::tJSONStatusDescription&>(description).getJSON());
    return;
  }
  for (size_t i = 0; i < description.getReportItemCount(); ++i) {
    if (i != 0) out += L"; ";
    out += std::to_wstring(description.getReportItemKey(i));
    out += L'=';
    const nQXMDBG100::iReportable* value = description.getReportItemValue(i);
    // The key and "=" stay even without a value: key 7 with the list 1, 2 and key 9 with null give
    // "7=1,2; 9=".
    if (value == nullptr) continue;
    if (value->kind() == nQXMDBG100::iReportable::kWideText) {
      const auto& text = static_cast<const nQXMDBG100::tWideTextReportable&>(*value);
      out.append(text.text(), text.length());
    } else if (value->kind() == nQXMDBG100::iReportable::kInt32List) {
      const auto& list = static_cast<const nQXMDBG100::tInt32ListReportable&>(*value);
      for (size_t k = 0; k < list.count(); ++k) {
        if (k != 0) out += L',';
        out += std::to_wstring(list.values()[k]);
      }
    }
  }
}

}  // namespace

void tErrorReporter::createErrorReport(const nQXMDBG100::tStatus2& status, const void*,
                                       std::wstring& report) const noexcept {
  try {
    std::wstring out;
    if (_debugMode == 1) out += L"Debug report\n";
    out += L"Code: " + std::to_wstring(status.code);
    if (_debugMode == 1) {
      wchar_t hex[16];
      // The cast shows a negative code as its two's complement: -50352 gives " (0xFFFF3B50)", 13
      // characters that fit the buffer with their NUL.
      std::swprintf(hex, 16, L" (0x%08X)", static_cast<unsigned>(status.code));
      out += hex;
    }
    out += L"\nComponent: ";
    appendNarrow(out, status.getComponent());
    out += L"\nFile: ";
    appendNarrow(out, status.getFile());
    out += L"\nLine: " + std::to_wstring(status.getLine());
    if (const nQXMDBG100::tStatus2Description* description = status.getDescription()) {
      out += L"\nDescription: ";
      appendDescription(out, *description);
    }
    // The caller's string is untouched up to here, and swapping allocates nothing. An exception
    // from any earlier step ends in the handler below, as none may leave a noexcept method.
    report.swap(out);
  } catch (...) {
    report.clear();
  }
}

}  // namespace nQXMERC100
