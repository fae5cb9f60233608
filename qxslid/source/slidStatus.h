#pragma once
// How the session-table code records its errors: the code under the merge
// rule with its source file and line and this library's component, followed
// by the translator block of "mxlator_qxDMM", into whose ordered data the
// caller appends its items.

#include <cstdint>

#include "qxerr/translatorBlock.h"

namespace qxerr {
class Status;
}
struct tErrnoRecord;

namespace qxslid {

inline constexpr char kTranslator[] = "mxlator_qxDMM";

inline constexpr int32_t kIviValueNotSupported = static_cast<int32_t>(0xBFFA0013u);
inline constexpr int32_t kIviOutOfMemory = static_cast<int32_t>(0xBFFA0056u);
inline constexpr char kIviValueNotSupportedConstant[] = "ivierrors::ERR_VALUE_NOT_SUPPORTED";
inline constexpr char kIviOutOfMemoryConstant[] = "ivierrors::ERR_OUT_OF_MEMORY";
inline constexpr char kFeatureUnsupportedConstant[] = "qxapalerr_featureUnsupported";

struct tErrorSite {
  int32_t code;
  const char* constant;  // "error_constant"; null writes none
  const char* source;
  uint32_t line;
};

// A null writer when the status kept an earlier error (or the detail could
// not be written); items appended to it then do nothing.
tElaborationWriter recordError(qxerr::Status& status, const tErrorSite& site) noexcept;
// As recordError, with "internal_error" {"api":"errno",...} in the detail.
tElaborationWriter recordErrnoError(qxerr::Status& status, const tErrorSite& site, const tErrnoRecord& error) noexcept;

}  // namespace qxslid
