#pragma once
// The one way a unit records a code with its location: a unit binds its file
// name (and, where it is not this library's, its component) once,
//   constexpr qxrt::tUnitStatus setCode{kSourceFile};
//   setCode(status, kMissingObject, kLineNoEngine);
// and every call sets the code under the status's merge rule (an error
// replaces a warning, the first error wins) with that component, file and
// the line given. Any status with setCode(code, component, file, line)
// takes it (tStatus2, tFixedStatus).
//
// The file and line are not the unit's own position but output: callers read
// them from the status, its JSON detail and the error information made of it,
// and tests compare them. So a unit records the fixed name it has always
// reported (a unit that was split or moved keeps its old name; several units
// may report one) and fixed line numbers, named or literal, never __LINE__:
// moving, splitting or reformatting code then changes nothing a caller sees.
// The runtime, the scan-list generator and device library, the engine, the
// pipeline, the plug-in and the family drivers all record this way; only
// trace lines (tTrace prefixes), which are no status, keep __LINE__.

#include <cstdint>

#include "qxrt/component.h"

namespace qxrt {

struct tUnitStatus {
  const char* file;
  const char* component = kComponent;

  template <class Status>
  void operator()(Status& status, int32_t code, int32_t line) const noexcept {
    (void)status.setCode(code, component, file, line);
  }
};

}  // namespace qxrt
