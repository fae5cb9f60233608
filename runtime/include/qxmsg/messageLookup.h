#pragma once
// Texts of status and message codes from the status-string service: first
// the message files of the session's specific driver, then the general
// tables. Results are tStatus2 codes; strings that cannot grow give -50352.

#include <cstdint>

#include "qxivi/types.h"
#include "qxstd/String.h"

namespace nQXMDBG100 {
class tStatus2;
}

// The session's language (SECM_ATTR_LANGUAGE), handed to the service as is.
inline constexpr ViAttr kSecmAttrLanguage = 1199999;
// The message looked up in place of code 0.
inline constexpr int32_t kSuccessMessageCode = 0x3FFA9010;

// The code page of narrow text in a language: 0 (the locale's) for all.
int codePageForLanguage(int32_t language) noexcept;

// Reads the language attribute; `language` is written only when the read
// did not fail. Returns the engine's status.
ViStatus getSessionLanguage(ViSession session, int32_t& language) noexcept;
// The IVI specific-driver prefix (attribute 1050302, read through a 256-byte
// buffer). Returns the engine's status; a string that cannot grow keeps its
// failure flag.
ViStatus getSpecificDriverPrefix(ViSession session, qxstd::string& prefix) noexcept;

// The driver's message directory: the shared directory, "/", "mwerrors/",
// the prefix and "/". One per process: the first prefix that builds it
// successfully is the one that counts. A failed build goes into `status` and
// leaves the cache empty for a later call to build; nothing is built when
// `status` already holds an error. The result is "" until the cache is built
// and never changes afterwards.
const qxstd::wstring& getMessageDirectory(const char* prefix, nQXMDBG100::tStatus2& status) noexcept;

// The texts found since the directory was built, by code, language and
// prefix (a prefix of 32 bytes or more is never kept; 16 texts at most). The
// directory and the message files a lookup reads never change once read, so
// a text found once is found again. The reader takes no lock.
bool messageTextKnown(int32_t code, int32_t language, const char* prefix) noexcept;
void rememberMessageText(int32_t code, int32_t language, const char* prefix) noexcept;

// The text of `code` (0 is looked up as kSuccessMessageCode) in `language`.
// With a non-empty prefix the driver's message files are asked first; their
// answer is final when it is no error or `keepSpecificResult` is set, and
// their -200235 (no such text) otherwise leads to the general tables. A text
// found is copied into `text`, which is left alone otherwise.
int32_t lookupStatusString(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           bool keepSpecificResult) noexcept;
int32_t lookupSpecificStatusString(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text) noexcept;

// lookupSpecificStatusString as narrow text of the language's code page. A
// negative lookup result is returned before any conversion.
int32_t getMessageText(int32_t code, int32_t language, const char* prefix, qxstd::string& text) noexcept;

// The text of a message code in the session's language from its driver's
// message files: 0, or the negative status of the failing step.
int32_t getLocalizedMessage(ViSession session, int32_t code, qxstd::string& text) noexcept;

// The session's language and driver prefix as a lookup reads them; a caller
// that checks several texts in one call keeps them.
struct tMessageSessionKey {
  bool read = false;
  int32_t language = 0;
  char prefix[256];
};

// What getLocalizedMessage would return, without the text: 0 at once when
// the same text was found before (nothing is looked up or converted), else
// the lookup's status (a text found is remembered). The language and prefix
// are read into `key` unless it holds them (the prefix, fixed for a session,
// once per session and thread); a failed read is returned.
int32_t checkLocalizedMessage(ViSession session, int32_t code, tMessageSessionKey& key) noexcept;
