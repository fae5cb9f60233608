#pragma once
// How the error path reaches the status translator. Both operations are
// virtual, so a caller can put other texts in place.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"

namespace mwivi {

class MxlWrapper {
 public:
  virtual ~MxlWrapper() = default;
  // The status as message text (mxlateStatusToText): a failure of the
  // translation shows as a negative code in `own`.
  virtual void translate(const qxerr::Status& status, int32_t language, uint32_t flags, qxhtl::String& text,
                         qxerr::Status& own);
  // Maps the status code for translation and stores the result as its code;
  // the library maps every code to itself. Returns the code.
  virtual int32_t prepare(qxerr::Status& status);
};

}  // namespace mwivi
