/*
 * Copies code, component, file and line between the two status forms; the line is sign-extended on
 * the way out and cut back to 32 bits on the way in.
 */
#include "qxmsg/withFixedStatus.h"

tFixedStatus status2ToFixedStatus(const nQXMDBG100::tStatus2& status) noexcept {
  tFixedStatus fixed = tFixedStatus::make();
  fixed.setCode(status.code, status.getComponent(), status.getFile(),
                static_cast<uint64_t>(static_cast<int64_t>(status.getLine())));
  return fixed;
}

void mergeFixedStatus(const tFixedStatus& fixed, nQXMDBG100::tStatus2& status) noexcept {
  tFixedStatusTexts texts = boundedTexts(fixed);
  status.setCode(static_cast<int32_t>(fixed.code), texts.component, texts.file, static_cast<int32_t>(fixed.line));
}
