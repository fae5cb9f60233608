#pragma once
// Calls of a translator's operations with the plug-in's allocator, giving
// the text as a std::string ("<null>" for no text).

#include <string>

#include "qxerr/Status.h"
#include "qxxlator/session.h"
#include "qxxlatormgr/xlatorInterface.h"

namespace qxtest {

inline std::string takeText(char* text) {
  if (text == nullptr) return "<null>";
  std::string copy(text);
  qxxlator::xlatorRealloc(text, 0, nullptr, nullptr);
  return copy;
}

inline std::string staticDesc(tXlatorInterface* translator, int32_t code, int32_t flags, qxerr::Status& status) {
  return takeText(translator->getStaticDesc(translator, code, flags, qxxlator::xlatorRealloc, nullptr, &status));
}

inline std::string dynamicDesc(tXlatorInterface* translator, const char* json, int32_t flags, const char* format,
                               qxerr::Status& status) {
  return takeText(
      translator->getDynamicDesc(translator, json, flags, format, qxxlator::xlatorRealloc, nullptr, &status));
}

inline std::string detail(const qxerr::Status& status) { return status.detail != nullptr ? status.detail : ""; }

}  // namespace qxtest
