/*
 * Creates a driver session and settles which language its messages use.
 * createSpecificDriverSession splits the language item from the options, checks lengths, resolves
 * the resource name, creates the session, then stores the chosen language on it. One status runs
 * through these steps: a negative value skips the ones that follow, so the first failure is what
 * the caller sees. Errors go to session 0 until the session exists and to the session itself
 * afterwards. The outputs are filled at the end on success and failure alike.
 */
#include "qxsidl/sessionCreation.h"

#include <cstdio>
#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsg/language.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxslid/DriverSetupParser.h"
#include "qxslid/parserStringUtils.h"
#include "qxxlator/mxlate.h"

namespace qxsidl {

namespace {

constexpr char kFile[] = "qxsidl/sessionCreation";
using qxslid::kBadOptionValue;
constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFF003C);
constexpr int32_t kNoLanguage = 6;
constexpr ViInt32 kDontMarkAsSetByUser = 4;
constexpr uint32_t kLineInvalidLanguage = 170;

// An empty list supports nothing, not even language 0.
bool isSupported(int32_t language, const int32_t* supported, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (supported[i] == language) return true;
  }
  return false;
}

// `out` must have room for kResolvedBufferSize bytes. A text of 300 characters is cut to 255 plus
// the NUL, and no more than 255 characters of `text` are read.
void copyCut(char* out, const char* text) {
  size_t length = strnlen(text, kResolvedBufferSize - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The failure recorded as the session's (or the thread's) error.
ViStatus fail(ViSession session, ViStatus code) {
  Ivi_SetErrorInfo(session, VI_FALSE, code, 0, nullptr);
  return code;
}

// The language value of a driver-setup text held in the session's
// driver-setup attribute.
ViStatus languageOfDriverSetup(ViSession session, qxhtl::String& value) {
  // A first call with size 0 and no buffer asks how much room the text needs; a negative answer is
  // an error status. Size 0 leaves `value` as it was, which the caller takes as no language given.
  ViInt32 size = Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_DRIVER_SETUP, 0, 0, nullptr);
  if (size < 0) return fail(session, size);
  if (size == 0) return VI_SUCCESS;
  tMemScratch<char> text(static_cast<size_t>(size));
  if (text.data == nullptr) return fail(session, kOutOfMemory);
  ViStatus read = Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_DRIVER_SETUP, 0, size, text.data);
  if (read < 0) return fail(session, read);
  qxslid::DriverSetupParser parser;
  qxerr::Status status;
  // No remainder is asked for: only the language is wanted, and the attribute itself stays
  // unchanged.
  parser.splitLanguage(text.data, value, nullptr, status);
  return status.isError() ? fail(session, status.code) : VI_SUCCESS;
}

// 0xBFFA004C with the language's long name, recorded with its translated
// item alone: qxdmmPAL_GetError says the code's own text above it.
ViStatus failInvalidLanguage(ViSession session, int32_t language) {
  qxerr::Status status;
  if (status.setError(kBadOptionValue,
                      tApalSourceLocation{kFile, kLineInvalidLanguage, qxrt::kComponent, "ivierrors::ERR_BAD_OPTION_VALUE"},
                      nullptr)) {
    tElaborationWriter writer;
    attachTranslatorInfo(writer, "mxlator_qxDMM", status);
    addUsageItem(writer, "kSidlInvalidLanguage", languageName(static_cast<uint32_t>(language), kLanguageNameLong));
  }
  qxhtl::String text;
  qxerr::Status own;
  // The message is requested in the very language being refused. If that fails, the code is still
  // recorded, just without an elaboration, and the return value is the same.
  qxxlator::mxlateStatusToText(status, language, qxxlator::kTranslateStatus, text, own);
  Ivi_SetErrorInfo(session, VI_FALSE, kBadOptionValue, 0, own.isError() ? nullptr : text.c_str());
  return kBadOptionValue;
}

}  // namespace

ViStatus checkResolvedLength(const char* text, const char* what) noexcept {
  // Looking at no more than 256 characters is enough to decide: 255 pass, 256 or more are refused.
  if (text == nullptr || strnlen(text, kResolvedBufferSize) < kResolvedBufferSize) return VI_SUCCESS;
  char elaboration[96];
  std::snprintf(elaboration, sizeof elaboration, "The %s is longer than %zu characters.", what,
                kResolvedBufferSize - 1);
  Ivi_SetErrorInfo(0, VI_FALSE, IVI_ERROR_INVALID_VALUE, 0, elaboration);
  return IVI_ERROR_INVALID_VALUE;
}

ViStatus optionsLength(const char* optionString, size_t& length) noexcept {
  length = 0;
  qxslid::DriverSetupParser parser;
  qxerr::Status status;
  qxhtl::String language;
  qxhtl::String remainder;
  // The same split as in createSpecificDriverSession, so the length measured here is the one
  // checked there. On an error `length` stays 0.
  parser.splitLanguage(optionString, language, &remainder, status);
  if (status.isError()) return status.code;
  length = remainder.size();
  return VI_SUCCESS;
}

ViStatus createSpecificDriverSession(const char* driverPrefix, const char* resourceName, const char* optionString,
                                     char* resolvedName, char* resolvedOptions, ViSession* session,
                                     ViBoolean* logicalName, int32_t& language, const int32_t* supported,
                                     size_t supportedCount) noexcept {
  // The caller's language is only a default, so an unsupported one quietly becomes 0. A language
  // named in the options or the driver setup is not softened this way and fails at the end if
  // unsupported.
  int32_t chosen = language > kNoLanguage ? kNoLanguage : language;
  if (!isSupported(chosen, supported, supportedCount)) chosen = 0;
  char name[kResolvedBufferSize] = "";
  char options[kResolvedBufferSize] = "";
  ViSession created = 0;
  ViBoolean isLogical = VI_FALSE;
  ViStatus status = VI_SUCCESS;

  qxslid::DriverSetupParser parser;
  qxerr::Status splitStatus;
  qxhtl::String value;
  qxhtl::String remainder;
  parser.splitLanguage(optionString, value, &remainder, splitStatus);
  if (splitStatus.isError()) status = fail(0, splitStatus.code);
  if (status == VI_SUCCESS) status = checkResolvedLength(resourceName, "resource name");
  // The remainder is measured, not the caller's string: 262 characters pass if at most 255 are
  // left once the language item is out.
  if (status == VI_SUCCESS) status = checkResolvedLength(remainder.c_str(), "option string");
  if (status == VI_SUCCESS) {
    status = Ivi_GetInfoFromResourceName(resourceName, remainder.c_str(), name, options, &isLogical);
    if (status < 0) {
      fail(0, status);
    } else if (!isLogical) {
      // A name that is not logical has nothing to resolve, so the caller's own name and options
      // are used. Both lengths were checked above, so nothing is cut here.
      copyCut(name, resourceName != nullptr ? resourceName : "");
      copyCut(options, remainder.c_str());
    }
  }
  if (status >= 0) {
    status = Ivi_SpecificDriverNew(driverPrefix, options, &created);
    if (status < 0) {
      fail(0, status);
      // Makes sure the caller never receives a handle from a failed creation. From here on a
      // failure leaves `created` set: nothing in this function closes the session, so the caller
      // has to.
      created = 0;
    }
  }
  // The option string wins; the session's attribute is consulted only when it named no language.
  if (status >= 0 && value.empty()) status = languageOfDriverSetup(created, value);
  if (status >= 0 && !value.empty()) {
    uint32_t index = languageFromName(value.c_str(), kLanguageNameTwoLetters);
    // An unrecognised name is not an error: `chosen` keeps the default worked out at the start.
    if (index < kLanguageInvalid) chosen = static_cast<int32_t>(index);
  }
  if (status >= 0) {
    // The attribute has to be added before it can be set. Both happen before the support check, so
    // even a refused language is stored on the session.
    status = Ivi_AddAttributeViInt32(created, kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 0, kLanguageAttributeFlags,
                                     nullptr, nullptr, nullptr);
    if (status >= 0) status = Ivi_SetAttributeViInt32(created, nullptr, kSecmAttrLanguage, kDontMarkAsSetByUser, chosen);
    if (status < 0) fail(created, status);
  }
  // Also catches the default 0 when the supported list does not contain it.
  if (status >= 0 && !isSupported(chosen, supported, supportedCount)) status = failInvalidLanguage(created, chosen);

  if (session != nullptr) *session = created;
  if (logicalName != nullptr) *logicalName = isLogical;
  language = chosen;
  if (resolvedName != nullptr) copyCut(resolvedName, name);
  if (resolvedOptions != nullptr) copyCut(resolvedOptions, options);
  return status;
}

}  // namespace qxsidl
