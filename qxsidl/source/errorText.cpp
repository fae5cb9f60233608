#include "qxsidl/errorText.h"

#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/component.h"
#include "qxxlator/mxlate.h"

namespace qxsidl {

namespace {

constexpr char kFile[] = "qxsidl/errorText";
// The translator's flags of one code's description.
constexpr uint32_t kDescribeCode = 0x40000001;
constexpr size_t kElaborationBufferSize = 1024;
constexpr uint32_t kLineCode = 40;
constexpr char kSeparator[] = "\n\n";

// The translator's description of a code; "" when it cannot be had.
void describe(ViStatus code, int32_t language, qxhtl::String& text) {
  qxerr::Status status;
  if (status.setCodeAt(code, tApalSourceLocation{kFile, kLineCode, qxrt::kComponent, nullptr}, nullptr) &&
      code != 0) {
    tElaborationWriter writer;
    attachTranslatorInfo(writer, "mxlator_qxDMM", status);
    writer.addUsageElaboration("errorCode");
  }
  qxerr::Status own;
  qxxlator::mxlateStatusToText(status, language, kDescribeCode, text, own);
  if (own.isError()) text.clear();
}


}  // namespace

ViStatus getError(ViSession session, ViStatus* code, ViInt32 bufferSize, ViChar* buffer,
                  int32_t processLanguage) noexcept {
  ViBoolean callerHasLock = VI_FALSE;
  if (session != 0) {
    ViStatus locked = Ivi_LockSession(session, &callerHasLock);
    if (locked < 0) {
      Ivi_UnlockSession(session, &callerHasLock);
      return locked;
    }
  }
  auto unlock = [&] {
    if (session != 0) Ivi_UnlockSession(session, &callerHasLock);
  };
  if (bufferSize != 0 && buffer == nullptr) {
    unlock();
    return IVI_ERROR_NULL_POINTER;
  }
  int32_t language = processLanguage == 6 ? 0 : processLanguage;
  if (session != 0) {
    int32_t sessionLanguage = 0;
    if (getSessionLanguage(session, sessionLanguage) >= 0) language = sessionLanguage > 5 ? 0 : sessionLanguage;
  }

  char elaboration[kElaborationBufferSize] = "";
  Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration, elaboration);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  if (bufferSize != 0) {
    char taken[256];
    Ivi_GetErrorInfo(session, &primary, &secondary, taken);
  } else {
    Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary);
    Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
  }

  qxerr::Status growth;
  qxhtl::String text;
  describe(primary, language, text);
  if (secondary != 0) {
    qxhtl::String part;
    describe(secondary, language, part);
    // Two codes without a text (no catalogue) have the same one: it is not
    // said twice.
    if (part.size() != text.size() || std::memcmp(part.c_str(), text.c_str(), part.size()) != 0) {
      text.append(kSeparator, growth);
      text.append(part.c_str(), part.c_str() + part.size(), growth);
    }
  }
  if (elaboration[0] != '\0') {
    text.append(kSeparator, growth);
    text.append(elaboration, growth);
  }
  size_t length = text.size() < kMaximumErrorText ? text.size() : kMaximumErrorText;
  ViStatus result = static_cast<ViStatus>(length + 1);
  if (bufferSize != 0) {
    size_t room = bufferSize < 0 ? length : static_cast<size_t>(bufferSize) - 1;
    size_t copied = length < room ? length : room;
    std::memcpy(buffer, text.c_str(), copied);
    buffer[copied] = '\0';
    if (bufferSize < 0 || copied == length) result = VI_SUCCESS;
  }
  if (code != nullptr) *code = primary;
  unlock();
  return result;
}

}  // namespace qxsidl
