/*
 * Turns the primary and secondary error codes of a session, or of the thread, into one readable
 * text and hands it out under IVI's buffer-size convention. getError reads the codes and the
 * elaboration, has describe produce a text for each code, and joins the parts in a tJoinedText
 * that measures and copies them. The joined text only points at its parts, so the descriptions and
 * the elaboration buffer must stay alive until the copy is done. The session stays locked from the
 * first read to the last copy, and each return after a successful lock goes through the unlock
 * lambda.
 */
#include "qxsidl/errorText.h"

#include <cstdio>
#include <cstring>
#include <iterator>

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
// Counts the NUL, so an elaboration can bring at most 1023 characters, the same limit as the whole
// description.
constexpr size_t kElaborationBufferSize = 1024;
constexpr uint32_t kLineCode = 40;
constexpr char kSeparator[] = "\n\n";

// The English text of `code` in the catalogues, compiled in; null when they
// hold none.
const char* fallbackDescription(ViStatus code) {
  struct tRow {
    int32_t code;
    const char* text;
  };
  static constexpr tRow kRows[] = {
#include "fallbackDescriptions.inc"
  };
  // Rows are tried in table order, so the first one wins if a code is listed twice.
  for (const tRow& row : kRows) {
    if (row.code == code) return row.text;
  }
  return nullptr;
}

// A code's description: the translator's, else, when the translator gives
// none or has none (its catalogue cannot be read, for one, when memory or
// descriptors ran short), the English one compiled in, else that the code
// has none, with its number.
struct tDescription {
  // `text` may point into `translated` or `none` of the same object. A copied or moved
  // tDescription could therefore point into the old one, so it is filled in place through a
  // reference.
  qxhtl::String translated;
  const char* text = "";
  size_t size = 0;
  char none[64] = "";
};

void describe(ViStatus code, int32_t language, tDescription& description) {
  qxerr::Status status;
  if (status.setCodeAt(code, tApalSourceLocation{kFile, kLineCode, qxrt::kComponent, nullptr}, nullptr) &&
      code != 0) {
    tElaborationWriter writer;
    attachTranslatorInfo(writer, "mxlator_qxDMM", status);
    writer.addUsageElaboration("errorCode");
  }
  // The translator reports its own trouble here, apart from the status being described. An error
  // discards whatever text it left, so a partial translation never hides the fallback.
  qxerr::Status own;
  qxhtl::String& translated = description.translated;
  qxxlator::mxlateStatusToText(status, language, kDescribeCode, translated, own);
  if (own.isError()) translated.clear();
  const bool found = !translated.empty();
  // Code 0 gets no fallback and no "No text" line: without a translation its description stays
  // empty, and tJoinedText then leaves it out.
  const char* fallback = found || code == 0 ? nullptr : fallbackDescription(code);
  if (fallback != nullptr) {
    description.text = fallback;
    description.size = std::strlen(fallback);
  } else if (found) {
    description.text = translated.c_str();
    description.size = translated.size();
  } else if (code != 0) {
    // The finished sentence has 44 characters, so it fits the 64-byte buffer, and the cast prints
    // a negative status as its eight hex digits.
    std::snprintf(description.none, sizeof description.none, "No text is known for status code 0x%08X.",
                  static_cast<unsigned>(code));
    description.text = description.none;
    description.size = std::strlen(description.none);
  }
}

// Texts joined by empty lines, copied out without a heap.
class tJoinedText {
 public:
  void add(const char* text, size_t size) {
    // Empty parts are dropped here, so they bring no separator with them. Callers can add a part
    // without testing it first.
    if (size == 0 || _count == std::size(_texts)) return;
    _texts[_count] = text;
    _sizes[_count++] = size;
  }
  size_t size() const {
    size_t total = 0;
    // Parts of 10 and 5 characters give 10 + 2 + 5 = 17; the NUL is not counted.
    for (size_t i = 0; i < _count; ++i) total += (i == 0 ? 0 : std::strlen(kSeparator)) + _sizes[i];
    return total;
  }
  // The first `length` characters into `out`, then a NUL.
  void copy(char* out, size_t length) const {
    size_t written = 0;
    auto put = [&](const char* text, size_t size) {
      // `written` never passes `length`, so the subtraction cannot wrap. Once the room is used up,
      // the remaining parts copy 0 bytes; a cut may also fall inside a separator. `out` needs
      // length + 1 bytes.
      const size_t taken = size < length - written ? size : length - written;
      std::memcpy(out + written, text, taken);
      written += taken;
    };
    for (size_t i = 0; i < _count; ++i) {
      if (i != 0) put(kSeparator, std::strlen(kSeparator));
      put(_texts[i], _sizes[i]);
    }
    out[written] = '\0';
  }

 private:
  const char* _texts[3] = {};
  size_t _sizes[3] = {};
  size_t _count = 0;
};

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
  // Must come before Ivi_GetErrorInfo below, which clears the error information; afterwards the
  // elaboration would be gone.
  Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration, elaboration);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  if (bufferSize != 0) {
    // Only the two codes are used from this call. The text it delivers is dropped in favour of the
    // elaboration already read into the larger buffer.
    char taken[256];
    Ivi_GetErrorInfo(session, &primary, &secondary, taken);
  } else {
    Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary);
    Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
  }

  tJoinedText text;
  tDescription primaryText;
  describe(primary, language, primaryText);
  text.add(primaryText.text, primaryText.size);
  tDescription secondaryText;
  // Without a secondary error the description keeps its size of 0, and add ignores it.
  if (secondary != 0) describe(secondary, language, secondaryText);
  // Two codes with the same text (none, without a catalogue) have it said
  // once.
  if (secondaryText.size != primaryText.size ||
      std::memcmp(secondaryText.text, primaryText.text, secondaryText.size) != 0) {
    text.add(secondaryText.text, secondaryText.size);
  }
  text.add(elaboration, std::strlen(elaboration));
  size_t length = text.size() < kMaximumErrorText ? text.size() : kMaximumErrorText;
  ViStatus result = static_cast<ViStatus>(length + 1);
  if (bufferSize != 0) {
    // With a text of 50 characters and a bufferSize of 20, room is 19: 19 characters and the NUL
    // are copied and 51 is returned. A bufferSize of 1 writes just the NUL.
    size_t room = bufferSize < 0 ? length : static_cast<size_t>(bufferSize) - 1;
    size_t copied = length < room ? length : room;
    text.copy(buffer, copied);
    if (bufferSize < 0 || copied == length) result = VI_SUCCESS;
  }
  if (code != nullptr) *code = primary;
  unlock();
  return result;
}

}  // namespace qxsidl
