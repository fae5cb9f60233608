#pragma once
// Failure records of the translator units.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxerr/tElaborationWriter.h"
#include "qxrt/component.h"

namespace qxxlator {

// Takes `code` with the unit as source and returns a writer at the end of the
// detail; null when the code was not taken (an earlier error wins) or the
// detail could not grow.
inline tElaborationWriter setXlatorError(qxerr::Status& status, int32_t code, const char* errorConstant,
                                         const char* unit, uint32_t line) noexcept {
  tApalSourceLocation where{unit, line, qxrt::kComponent, errorConstant};
  if (!status.setError(code, where, nullptr)) return {};
  return tElaborationWriter(status);
}

// The same, positioned inside a new "qxxlator_debug" object.
inline tElaborationWriter beginXlatorDebug(qxerr::Status& status, int32_t code, const char* errorConstant,
                                           const char* unit, uint32_t line) noexcept {
  tElaborationWriter writer = setXlatorError(status, code, errorConstant, unit, line);
  writer.beginObject("qxxlator_debug");
  return writer;
}

}  // namespace qxxlator
