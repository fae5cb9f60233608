#pragma once
// How the tests of shortages judge a failed call's text: it says first what
// ran short, right after the code's own text (before any other code's text
// or item), and what to do.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "qxdmmPAL.h"
#include "refusalSupport.h"

namespace refusaltest {

inline bool namesWord(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// The parts of a text between its empty lines.
inline std::vector<std::string> paragraphsOf(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\n\n", start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 2;
  }
}

// "" when the failure `status` of `call` is one of the driver's codes, held
// (`recorded`) by the error information whose text is `text`, which names
// what ran short (`reason`) right after the code's text, says what to do and
// calls no library missing; else what is wrong.
inline std::string judgeShortageText(const char* call, ViStatus status, ViStatus recorded, const std::string& text,
                                     const char* reason) {
  if (status >= 0) return "";
  std::string fault;
  if (!isDriverCode(status)) fault += "not a driver code; ";
  if (recorded != status) fault += "the error information holds " + hex(recorded) + "; ";
  const std::vector<std::string> parts = paragraphsOf(text);
  if (parts.size() < 2 || !namesWord(parts[1], reason)) {
    fault += std::string("the text does not name the ") + reason + " right after the code's; ";
  }
  if (!namesWord(text, "what to do")) fault += "the text says not what to do; ";
  if (namesWord(text, "ld_library_path")) fault += "the text calls a library missing; ";
  if (fault.empty()) return "";
  return std::string(call) + " gave " + hex(status) + ": " + fault + "text \"" + text.substr(0, 600) + "\"";
}

}  // namespace refusaltest
