/*
 * Finds the message text for a status code and checks that a session's text can be had. A lookup
 * tries the message directory of a driver prefix first and, if the caller allows it, falls back to
 * the general messages; the wide result is then converted to narrow text. The session calls read
 * language and prefix from the session's attributes and pass them down the same path. The check
 * remembers each text that succeeded by code, language and prefix, so a repeated check ends before
 * any lookup.
 */
#include "qxmsg/messageLookup.h"

#include <cstring>

#include "qxerr/tFixedStatus.h"
#include "qxivi/attributes.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"messageLookup"};
constexpr ViInt32 kPrefixBufferSize = 256;

// The driver prefix of the session this thread checked a text for last. A
// session's prefix is fixed when it is created and its handle is never given
// again, so it is read once.
struct tSessionPrefix {
  ViSession session = 0;
  char prefix[32] = {};
};
// Thread-local, so it needs no lock; session 0 marks it as unfilled.
thread_local tSessionPrefix tLastPrefix;

// A null `found` leaves `text` as it was and reports nothing; only a failed copy sets a code,
// under the line number the caller passes.
void copyText(const wchar_t* found, qxstd::wstring& text, nQXMDBG100::tStatus2& status, int32_t line) {
  if (found == nullptr) return;
  if (!text.assign(found)) setCode(status, qxrt::kStatus2MemoryFull, line);
}

// With `keepSpecificResult` the answer from the prefix's directory is final, even when it is an
// error. Without it, a fatal result there leads on to the general messages. A null or empty prefix
// goes straight to the general messages.
void lookUp(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text, bool keepSpecificResult,
            nQXMDBG100::tStatus2& status) {
  if (code == 0) code = kSuccessMessageCode;
  if (prefix != nullptr && prefix[0] != '\0') {
    const qxstd::wstring& directory = getMessageDirectory(prefix, status);
    const wchar_t* found = nQXMSAI100::MAPIGetStatusString(directory.c_str(), code, language, status);
    if (!status.isFatal() || keepSpecificResult) {
      copyText(found, text, status, 30);
      return;
    }
    // Not finding a specific text is expected here, so that code must not outlive a general lookup
    // that succeeds. Other errors stay in `status`.
    if (status.code == nQXMSAI100::kStatusStringNotFound) status.clear();
  }
  // The general lookup gets its own status, because `status` may still hold an error from the
  // specific one; the two are merged at the end.
  nQXMDBG100::tStatus2 general;
  const wchar_t* found = nQXMSAI100::MAPIGetStatusString(code, language, general);
  copyText(found, text, general, 37);
  status.merge(general);
}

}  // namespace

int codePageForLanguage(int32_t) noexcept { return 0; }

ViStatus getSessionLanguage(ViSession session, int32_t& language) noexcept {
  ViInt32 value = 0;
  ViStatus status = Ivi_GetAttributeViInt32(session, nullptr, kSecmAttrLanguage, 0, &value);
  if (status >= 0) language = value;
  return status;
}

ViStatus getSpecificDriverPrefix(ViSession session, qxstd::string& prefix) noexcept {
  ViChar buffer[kPrefixBufferSize] = "";
  ViStatus status =
      Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 0, kPrefixBufferSize, buffer);
  // The last byte is forced to NUL so that the copy below ends inside the buffer whatever the
  // attribute call left there.
  buffer[kPrefixBufferSize - 1] = '\0';
  prefix.assign(buffer);
  return status;
}

int32_t lookupStatusString(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           bool keepSpecificResult) noexcept {
  nQXMDBG100::tStatus2 status;
  lookUp(code, language, prefix, text, keepSpecificResult, status);
  return status.code;
}

int32_t lookupSpecificStatusString(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text) noexcept {
  return lookupStatusString(code, language, prefix, text, true);
}

int32_t getMessageText(int32_t code, int32_t language, const char* prefix, qxstd::string& text) noexcept {
  qxstd::wstring wide;
  nQXMDBG100::tStatus2 status;
  lookUp(code, language, prefix, wide, true, status);
  // After a fatal lookup `text` is left untouched.
  if (status.isFatal()) return status.code;
  withFixedStatus(
      [&](tFixedStatus& fixed) { nString::wideToNarrowOrUtf8(wide, text, codePageForLanguage(language), fixed); },
      status);
  return status.code;
}

int32_t getLocalizedMessage(ViSession session, int32_t code, qxstd::string& text) noexcept {
  int32_t language = 0;
  ViStatus status = getSessionLanguage(session, language);
  if (status < 0) return status;
  qxstd::string prefix;
  status = getSpecificDriverPrefix(session, prefix);
  if (status < 0) return status;
  // The prefix getter returns only the attribute status, so a failed copy of the prefix shows up
  // here alone.
  if (prefix.failed()) return qxrt::kStatus2MemoryFull;
  int32_t result = getMessageText(code, language, prefix.c_str(), text);
  // Positive codes are warnings to this caller and become 0; only negative ones are passed on.
  return result < 0 ? result : 0;
}

int32_t checkLocalizedMessage(ViSession session, int32_t code, tMessageSessionKey& key) noexcept {
  static_assert(sizeof key.prefix == kPrefixBufferSize);
  // `key` carries language and prefix across several checks of one session. `read` is set only
  // after both were read, so a failed read is tried again at the next call.
  if (!key.read) {
    ViStatus status = getSessionLanguage(session, key.language);
    if (status < 0) return status;
    if (session != 0 && tLastPrefix.session == session) {
      // Copies all 32 bytes; the NUL lies among them, since only prefixes shorter than that are
      // stored.
      std::memcpy(key.prefix, tLastPrefix.prefix, sizeof tLastPrefix.prefix);
    } else {
      key.prefix[0] = '\0';
      status = Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 0, kPrefixBufferSize,
                                        key.prefix);
      key.prefix[kPrefixBufferSize - 1] = '\0';
      if (status < 0) return status;
      const size_t length = std::strlen(key.prefix);
      // A prefix of 31 characters still fits with its NUL; one of 32 is not kept and is read again
      // for the next key.
      if (length < sizeof tLastPrefix.prefix) {
        tLastPrefix.session = session;
        std::memcpy(tLastPrefix.prefix, key.prefix, length + 1);
      }
    }
    key.read = true;
  }
  if (messageTextKnown(code, key.language, key.prefix)) return 0;
  qxstd::string text;
  int32_t result = getLocalizedMessage(session, code, text);
  // Failures are not remembered, so the next check looks the text up again.
  if (result == 0) rememberMessageText(code, key.language, key.prefix);
  return result;
}
