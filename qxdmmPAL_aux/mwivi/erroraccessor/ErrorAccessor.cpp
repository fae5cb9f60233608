/*
 * Turns status codes and a session's recorded error information into text in a caller's buffer.
 * Descriptions come from the translator through one helper, which falls back to a sentence with
 * the hexadecimal code. The session text joins primary description, secondary description and
 * elaboration in that order, with a blank line between the parts present. A buffer size of 0 asks
 * for the needed size instead, and the pending-error variant keeps the text only when the primary
 * code is the expected one.
 */
#include "mwivi/erroraccessor/ErrorAccessor.h"

#include <cstdio>
#include <memory>

#include "atat/translateException/raise.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/BasicString.h"
#include "qxhtl/BoundedTextBuffer.h"
#include "qxivi/attributes.h"
#include "qxivi/codes.h"
#include "qxrt/component.h"

namespace mwivi {

namespace {

constexpr char kAccessorUnit[] = "includes/mwivi/erroraccessor/ErrorAccessor";
constexpr uint32_t kMessageLine = 58;
constexpr uint32_t kNullParameterLine = 71;
constexpr uint32_t kNegativeSizeLine = 96;

constexpr uint32_t kStaticDescription = 0x01;
constexpr char kSeparator[] = "\n\n";
// The elaboration is read into this many bytes; a size query builds its text
// in a scratch buffer of kScratchSize.
constexpr int32_t kElaborationBufferSize = 1024;
constexpr size_t kScratchSize = 4096;
constexpr int32_t kParameterPositions = 9;

[[noreturn]] void raiseNullParameter() {
  atat::raise(kNullParameterError, "(((-2147483647L-1) + 0x3FFA0000L) + 0x58)", {kAccessorUnit, kNullParameterLine},
              [](tElaborationWriter& items) { addCommentItem(items, "Null parameter received."); });
}

// Appends the static description of `code`; when it cannot be had, that the
// code has none, with its number, as the plug-in says it; nothing for 0.
void appendMessage(MxlWrapper& mxl, int32_t language, int32_t code, uint32_t flags, BoundedTextBuffer& out) {
  qxerr::Status status;
  if (status.setError(code, {kAccessorUnit, kMessageLine, qxrt::kComponent, "errorCode"}, nullptr)) {
    tElaborationWriter unused;
    attachTranslatorInfo(unused, atat::kTranslatorName, status);
  }
  qxhtl::String text;
  // Holds a failure of the translation itself, apart from the status being described, so that it
  // leads to the numbered sentence below and not to an error for the caller.
  qxerr::Status own;
  mxl.translate(status, language, flags | kStaticDescription, text, own);
  if (!own.isError()) {
    out.append(text.c_str());
    return;
  }
  char none[64];
  // The cast prints a negative code as its 32-bit pattern: -1 gives 0xFFFFFFFF.
  std::snprintf(none, sizeof none, "No text is known for status code 0x%08X.", static_cast<unsigned>(code));
  out.append(none);
}

bool isParameterPositionError(IviWrapperInterface& wrapper, int32_t code) {
  for (int32_t position = 1; position <= kParameterPositions; ++position) {
    if (wrapper.Ivi_ParamPositionError(position, 1) == code) return true;
  }
  return false;
}

}  // namespace

// No size is passed, so the buffer must have room for kErrorMessageBufferSize bytes.
void ErrorAccessor::getErrorMessage(int32_t language, int32_t code, char* buffer, uint32_t flags) {
  if (buffer == nullptr) raiseNullParameter();
  // The buffer holds a text even for code 0, which has no message.
  buffer[0] = '\0';
  BoundedTextBuffer out(buffer, kErrorMessageBufferSize);
  appendMessage(*_mxl, language, code, flags, out);
}

int32_t ErrorAccessor::getErrorInfoText(int32_t language, IviWrapperInterface& wrapper, bool hideParameterErrors,
                                        int32_t* primaryOut, int32_t bufferSize, char* buffer, uint32_t flags) {
  if (bufferSize < 0) {
    atat::raise(IVI_ERROR_INVALID_VALUE, "ivierrors::ERR_INVALID_VALUE", {kAccessorUnit, kNegativeSizeLine});
  }
  if (bufferSize != 0 && (buffer == nullptr || primaryOut == nullptr)) raiseNullParameter();

  // Read before Ivi_GetErrorInfo, which clears the session's error information as it returns it.
  char elaboration[kElaborationBufferSize] = "";
  ViStatus rc =
      wrapper.Ivi_GetAttributeViString(nullptr, IVI_ATTR_ERROR_ELABORATION, 0, kElaborationBufferSize, elaboration, 1);
  // Failed reads return before the caller's buffer or primaryOut is written.
  if (rc < 0) return rc;

  const bool sizeQuery = bufferSize == 0;
  ViStatus primary = 0;
  ViStatus secondary = 0;
  // A size query reads the codes as attributes, which leaves the error in place for the call that
  // then fetches the text.
  if (sizeQuery) {
    rc = wrapper.Ivi_GetAttributeViInt32(nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary, 1);
    if (rc < 0) return rc;
    rc = wrapper.Ivi_GetAttributeViInt32(nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary, 1);
  } else {
    rc = wrapper.Ivi_GetErrorInfo(&primary, &secondary, nullptr, 1);
  }
  if (rc < 0) return rc;

  char scratch[kScratchSize];
  BoundedTextBuffer out(sizeQuery ? scratch : buffer, sizeQuery ? kScratchSize : static_cast<size_t>(bufferSize));
  // The caller's buffer holds a text even when there is nothing to report.
  if (!sizeQuery) buffer[0] = '\0';
  if (primary != 0) appendMessage(*_mxl, language, primary, flags, out);
  if (secondary != 0 && !(hideParameterErrors && isParameterPositionError(wrapper, secondary))) {
    if (out.length() != 0) out.append(kSeparator);
    appendMessage(*_mxl, language, secondary, flags, out);
  }
  if (elaboration[0] != '\0') {
    if (out.length() != 0) out.append(kSeparator);
    out.append(elaboration);
  }
  if (primaryOut != nullptr) *primaryOut = primary;
  if (!sizeQuery) return 0;
  // The extra 1 is the terminating NUL: a 10-character description and a 5-character elaboration
  // need 10 + 2 + 5 + 1 = 18 bytes.
  return primary != 0 || out.length() != 0 ? static_cast<int32_t>(out.length() + 1) : 0;
}

void ErrorAccessor::getPendingErrorText(int32_t language, IviWrapperFactoryInterface& factory, int32_t expectedCode,
                                        int32_t bufferSize, char* buffer, uint32_t flags) {
  if (expectedCode == 0 || (buffer == nullptr && bufferSize > 0)) return;
  std::unique_ptr<IviWrapperInterface> wrapper(factory.create(0));
  int32_t primary = 0;
  // The status can be ignored: after a failed read primary is still 0, which never equals the
  // nonzero expectedCode, so the next line empties the buffer.
  getErrorInfoText(language, *wrapper, true, &primary, bufferSize, buffer, flags);
  if (bufferSize > 0 && primary != expectedCode) buffer[0] = '\0';
}

namespace {

// Must stay above the accessor that points to it: objects in one source file are constructed in
// order and destroyed in reverse.
MxlWrapper gLoadTimeMxl;
ErrorAccessor gLoadTimeAccessor(&gLoadTimeMxl);

}  // namespace

ErrorAccessorInterface& errorAccessor() noexcept { return gLoadTimeAccessor; }

}  // namespace mwivi
