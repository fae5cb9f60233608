#pragma once
// The one way the auxiliary library raises a failure: the status gets the
// code with its error constant, the raising unit's fixed path, the line and
// the component ("error_constant", "file", "line", "component"), then the
// translator block of "mxlator_qxDMM"; the raise site's items go into its
// "ordered_data" only when the status took the code; then the status travels
// in a thrown qxerr::Exception.
//
//   atat::raise(kNullPointer, "qxmxl::kErrorNULLPtrForC_Api", {kUnit, 120},
//               [](tElaborationWriter& items) { addUsageItem(items, "kUsageTypeParameterName", "path"); });

#include <cstdint>

#include "atat/translateException/Exception.h"
#include "qxerr/translatorBlock.h"

namespace atat {

inline constexpr char kTranslatorName[] = "mxlator_qxDMM";

// The source of a raise: the raising unit's fixed path (never a build path)
// and a line in it.
struct tRaiseSite {
  const char* file;
  uint32_t line;
};

// Writes the error record into `status` and returns the writer of its
// "ordered_data"; a null writer when the code was not taken or the detail
// could not grow, so that items then write nothing.
tElaborationWriter beginErrorRecord(qxerr::Status& status, int32_t code, const char* errorConstant,
                                    const tRaiseSite& site) noexcept;

template <class AddItems>
[[noreturn]] void raise(int32_t code, const char* errorConstant, const tRaiseSite& site, AddItems&& addItems) {
  qxerr::Exception failure;
  tElaborationWriter items = beginErrorRecord(failure.status, code, errorConstant, site);
  if (items.valid()) addItems(items);
  throw failure;
}

[[noreturn]] void raise(int32_t code, const char* errorConstant, const tRaiseSite& site);

}  // namespace atat
