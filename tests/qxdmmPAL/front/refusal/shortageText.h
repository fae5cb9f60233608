#pragma once
// How the tests of shortages judge a failed call's text: it says first what
// ran short, right after the code's own text (before any other code's text
// or item), and what to do; a system error that tells a shortage is followed
// by what ran short (the file layer's words); a failure memory ran short for
// never says that no description could be had (the auxiliary library's
// fixed text of the shortage).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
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

// What is wrong with the text of a failure that `reason` ran short for, in
// the words it says beside the code's: "" when nothing.
inline std::string shortageWordsFault(const std::string& text, const char* reason) {
  std::string fault;
  // The auxiliary library's text when no translation could be made; for a
  // failure memory ran short for it says so instead.
  if (std::strcmp(reason, "memory") == 0 && text.find("Could not retrieve error description") != std::string::npos) {
    fault += "the text says no description could be had; ";
  }
  for (const int error : {EMFILE, ENFILE, ENOMEM}) {
    const std::string told = std::string("System Error: ") + std::strerror(error);
    const size_t at = text.find(told);
    if (at != std::string::npos && text.compare(at + told.size(), 9, "\nReason: ") != 0) {
      fault += "the system's error is not followed by what ran short; ";
    }
  }
  return fault;
}

// "" when the failure `status` of `call` is one of the driver's codes, held
// (`recorded`) by the error information whose text is `text`, which names
// what ran short (`reason`) right after the code's text, says what to do,
// calls no library missing and holds the words of shortageWordsFault; else
// what is wrong.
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
  fault += shortageWordsFault(text, reason);
  if (fault.empty()) return "";
  return std::string(call) + " gave " + hex(status) + ": " + fault + "text \"" + text.substr(0, 600) + "\"";
}

}  // namespace refusaltest
