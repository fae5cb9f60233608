#include "mwivi/iviwrapper/MxlWrapper.h"

#include "qxxlator/mxlate.h"

namespace mwivi {

void MxlWrapper::translate(const qxerr::Status& status, int32_t language, uint32_t flags, qxhtl::String& text,
                           qxerr::Status& own) {
  qxxlator::mxlateStatusToText(status, language, flags, text, own);
}

// The library's code mapping is the identity: every code, error, warning or
// 0, is translated as it is.
int32_t MxlWrapper::prepare(qxerr::Status& status) { return status.code; }

}  // namespace mwivi
