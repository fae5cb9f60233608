// Error information, message texts and the parameter-position codes.
#include <cstring>
#include <new>
#include <string_view>

#include "frame.h"
#include "text.h"

namespace qxivi {
namespace {

// One row per status code. messageOf takes the first row that matches, so a second row for the
// same code would never be seen.
struct Message {
  ViStatus code;
  const char* text;
};

// English for every language.
constexpr Message kMessages[] = {
    {VI_SUCCESS, "Success."},
    {IVI_ERROR_BASE, "Internal error in the IVI engine."},
    {IVI_ERROR_INVALID_ATTRIBUTE, "Attribute ID not recognized, not supported, or not valid for the channel."},
    {IVI_ERROR_ATTR_NOT_WRITABLE, "Attribute is not writable."},
    {IVI_ERROR_ATTR_NOT_READABLE, "Attribute is not readable."},
    {IVI_ERROR_NULL_POINTER, "Null pointer passed for a parameter that needs an address."},
    {IVI_ERROR_INVALID_VALUE, "Invalid value, no matching range-table entry, or index out of range."},
    {IVI_ERROR_FUNCTION_NOT_SUPPORTED, "Function not supported."},
    {IVI_ERROR_ATTRIBUTE_EXISTS, "An attribute with this ID already exists."},
    {IVI_ERROR_TYPES_DO_NOT_MATCH, "The attribute's type does not match the function."},
    {IVI_ERROR_LOCK_NOT_HELD, "The calling thread does not hold the session lock."},
    {IVI_ERROR_RANGE_TABLE_IN_USE, "The range table is still installed in an attribute."},
    {IVI_ERROR_BAD_CHANNEL_NAME, "Channel or repeated capability name not valid for the attribute."},
    {IVI_ERROR_BAD_OPTION_NAME, "Unknown option name in the option string."},
    {IVI_ERROR_BAD_OPTION_VALUE, "Invalid value for an option in the option string."},
    {IVI_ERROR_OUT_OF_MEMORY, "Out of memory."},
    {IVI_ERROR_INVALID_SESSION_HANDLE, "Invalid session handle."},
    {IVI_ERROR_PARAMETER1, "Invalid value for parameter 1."},
    {IVI_ERROR_PARAMETER2, "Invalid value for parameter 2."},
    {IVI_ERROR_PARAMETER3, "Invalid value for parameter 3."},
    {IVI_ERROR_PARAMETER4, "Invalid value for parameter 4."},
    {IVI_ERROR_PARAMETER5, "Invalid value for parameter 5."},
    {IVI_ERROR_PARAMETER6, "Invalid value for parameter 6."},
    {IVI_ERROR_PARAMETER7, "Invalid value for parameter 7."},
    {IVI_ERROR_PARAMETER8, "Invalid value for parameter 8."},
    {IVI_ERROR_PARAMETER9, "Invalid value for parameter 9."},
    {IVI_WARN_UNKNOWN_STATUS, "Unknown status code."},
};

// Translations of a few texts, UTF-8, by IVI language id: 2 French,
// 3 German, 4 Japanese. Every other language, and a code without a row, uses
// the English text.
struct LocalizedMessage {
  ViStatus code;
  // Indexed by language id minus 2, so the order French, German, Japanese must be the same in each
  // row.
  const char* text[3];
};

constexpr LocalizedMessage kLocalizedMessages[] = {
    {IVI_ERROR_INVALID_ATTRIBUTE,
     {"ID d'attribut non reconnu, non pris en charge ou non valide pour la voie.",
      "Attribut-ID nicht erkannt, nicht unterstützt oder für den Kanal ungültig.",
      "属性 ID が認識されないか、サポートされていないか、チャンネルに対して無効です。"}},
    {IVI_ERROR_NULL_POINTER,
     {"Pointeur nul passé pour un paramètre qui attend une adresse.",
      "Nullzeiger für einen Parameter übergeben, der eine Adresse erwartet.",
      "アドレスが必要なパラメータに NULL ポインタが渡されました。"}},
    {IVI_ERROR_INVALID_SESSION_HANDLE,
     {"Descripteur de session non valide.", "Ungültiges Sitzungs-Handle.", "無効なセッションハンドルです。"}},
};

// Position p sits at index p - 1. The order of the entries is what ties a position to its code, so
// it must not change.
constexpr ViStatus kPositionCodes[] = {IVI_ERROR_PARAMETER1, IVI_ERROR_PARAMETER2, IVI_ERROR_PARAMETER3,
                                       IVI_ERROR_PARAMETER4, IVI_ERROR_PARAMETER5, IVI_ERROR_PARAMETER6,
                                       IVI_ERROR_PARAMETER7, IVI_ERROR_PARAMETER8, IVI_ERROR_PARAMETER9};

// A null result means the code has no row; callers turn that into IVI_WARN_UNKNOWN_STATUS.
// VI_SUCCESS has a row of its own and so counts as known.
const char* messageOf(ViStatus code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return nullptr;
}

const char* localizedMessageOf(ViStatus code, ViInt32 languageId) {
  // The range test also guards the array access: language 3 reads text[1], the German text. Any
  // other id goes straight to English, as does a code that has no translated row.
  if (languageId >= 2 && languageId <= 4) {
    for (const LocalizedMessage& m : kLocalizedMessages) {
      if (m.code == code) return m.text[languageId - 2];
    }
  }
  return messageOf(code);
}

const char* findInTable(const IviStringValueEntry* table, ViInt32 value) {
  // The table ends at the row whose string is null, and that row's value is not looked at. A table
  // without such a row would be read past its end. If a value occurs twice, the first row wins.
  for (const IviStringValueEntry* row = table; row->string != nullptr; ++row) {
    if (row->value == value) return row->string;
  }
  return nullptr;
}

// The length of the longest start of `text` (of `length` bytes) that fits
// `room` bytes and ends on a whole UTF-8 character.
size_t fittingStart(const char* text, size_t length, size_t room) {
  // Past this test room is less than length, so text[room] below is still inside the text.
  if (length <= room) return length;
  // Steps back while the first byte left out is a UTF-8 continuation byte, since cutting there
  // would split a character. For "für" (bytes 66 C3 BC 72) and room 2, byte 2 is BC, so the cut
  // moves to 1 and only "f" is kept.
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// The whole text is kept; every reader bounds its own copy. The codes are
// kept whatever happens to the text: without memory for a text longer than
// the record's room, its start is kept in the room and the call says that
// memory ran short.
ViStatus setRecord(ErrorRecord& record, ViBoolean overwrite, ViStatus primary, ViStatus secondary,
                   ViConstString elaboration) noexcept {
  // Without overwrite, a new entry is taken if the record is empty or if an error meets a stored
  // warning. A stored error stays, and a stored warning is not replaced by another warning. Not
  // taking the entry still counts as success.
  bool take = overwrite != VI_FALSE || record.primary == 0 || (record.primary > 0 && primary < 0);
  if (!take) return VI_SUCCESS;
  // The codes are stored before anything that may need memory, so they survive a failed allocation
  // for the text.
  record.primary = primary;
  record.secondary = secondary;
  const char* text = elaboration == nullptr ? "" : elaboration;
  const size_t length = std::strlen(text);
  // Within the room the text is written in place, which needs no memory.
  if (length <= record.elaboration.capacity()) {
    record.elaboration.assign(text, length);
    return VI_SUCCESS;
  }
  try {
    // The copy is built beside the record and swapped in when complete. If building it throws, the
    // record's string still has its old capacity, which the handler relies on.
    std::string copy(text, length);
    record.elaboration.swap(copy);
    return VI_SUCCESS;
  } catch (const std::bad_alloc&) {
    // The shortened text fits the existing capacity, so this assign does not allocate. That
    // matters because the function is noexcept and a second bad_alloc would end the process.
    record.elaboration.assign(text, fittingStart(text, length, record.elaboration.capacity()));
    return IVI_ERROR_OUT_OF_MEMORY;
  }
}

// Reading empties the record, even when some or all outputs are null; Ivi_ClearErrorInfo uses
// exactly that. The text is handed out with a bound of 256, however long the stored one is.
ViStatus takeRecord(ErrorRecord& record, ViStatus* primary, ViStatus* secondary, ViChar* elaboration) {
  if (primary != nullptr) *primary = record.primary;
  if (secondary != nullptr) *secondary = record.secondary;
  if (elaboration != nullptr) copyBounded(record.elaboration, elaboration, 256);
  record.primary = 0;
  record.secondary = 0;
  // clear keeps the string's capacity in the common standard libraries, so a later text of similar
  // length can be written in place by setRecord.
  record.elaboration.clear();
  return VI_SUCCESS;
}

}  // namespace
}  // namespace qxivi

using namespace qxivi;

ViStatus Ivi_SetErrorInfo(ViSession vi, ViBoolean overwrite, ViStatus primaryError, ViStatus secondaryError,
                          ViConstString errorElaboration) {
  // Handle 0 selects the calling thread's record, which needs no session and therefore no session
  // lock.
  if (vi == 0) {
    return guarded(
        [&] { return setRecord(threadErrorRecord(), overwrite, primaryError, secondaryError, errorElaboration); });
  }
  return withSession(
      vi, [&](Session& s) { return setRecord(s.error, overwrite, primaryError, secondaryError, errorElaboration); });
}

ViStatus Ivi_GetErrorInfo(ViSession vi, ViStatus* primaryError, ViStatus* secondaryError, ViChar* errorElaboration) {
  if (vi == 0) {
    return guarded([&] { return takeRecord(threadErrorRecord(), primaryError, secondaryError, errorElaboration); });
  }
  ViStatus status =
      withSession(vi, [&](Session& s) { return takeRecord(s.error, primaryError, secondaryError, errorElaboration); });
  // No record was read in this case, so the outputs are set to an empty record instead of staying
  // uninitialised in the caller. The error status is still returned.
  if (status == IVI_ERROR_INVALID_SESSION_HANDLE) {
    if (primaryError != nullptr) *primaryError = 0;
    if (secondaryError != nullptr) *secondaryError = 0;
    if (errorElaboration != nullptr) errorElaboration[0] = '\0';
  }
  return status;
}

ViStatus Ivi_ClearErrorInfo(ViSession vi) {
  if (vi == 0) return guarded([] { return takeRecord(threadErrorRecord(), nullptr, nullptr, nullptr); });
  return withSession(vi, [&](Session& s) { return takeRecord(s.error, nullptr, nullptr, nullptr); });
}

ViStatus Ivi_GetErrorMessage(ViStatus statusCode, ViChar* messageBuf) {
  if (messageBuf == nullptr) return IVI_ERROR_NULL_POINTER;
  const char* text = messageOf(statusCode);
  copyBounded(text == nullptr ? "" : text, messageBuf, 256);
  // An unknown code is a warning, not an error: the buffer then holds an empty string and may be
  // used.
  return text == nullptr ? IVI_WARN_UNKNOWN_STATUS : VI_SUCCESS;
}

ViStatus Ivi_GetErrorMessageLocalized(ViStatus statusCode, ViInt32 languageId, ViInt32 bufSize, ViChar* message) {
  // A null buffer is accepted only with size 0; a size of 0 also means that nothing is written for
  // an unknown code.
  if (bufSize != 0 && message == nullptr) return IVI_ERROR_NULL_POINTER;
  return guarded([&]() -> ViStatus {
    const char* text = localizedMessageOf(statusCode, languageId);
    if (text == nullptr) {
      if (bufSize != 0) message[0] = '\0';
      return IVI_WARN_UNKNOWN_STATUS;
    }
    return writeSized(text, bufSize, message);
  });
}

ViStatus Ivi_GetSpecificDriverStatusDesc(ViSession vi, ViStatus statusCode, ViChar* messageBuf,
                                         const IviStringValueEntry* additionalTable) {
  return withSession(vi, [&](Session&) {
    // Tested inside the session frame, so an invalid handle is reported before a null buffer.
    if (messageBuf == nullptr) return IVI_ERROR_NULL_POINTER;
    // The caller's table is searched first, so it can add texts and also replace the engine's text
    // for a code both know.
    const char* text = additionalTable == nullptr ? nullptr : findInTable(additionalTable, statusCode);
    if (text == nullptr) text = messageOf(statusCode);
    copyBounded(text == nullptr ? "" : text, messageBuf, 256);
    return text == nullptr ? IVI_WARN_UNKNOWN_STATUS : VI_SUCCESS;
  });
}

ViStatus Ivi_ParamPositionError(ViInt32 parameterPosition) {
  // Keeps the index inside the nine entries. Position 3 gives IVI_ERROR_PARAMETER3, while 0 and 10
  // give IVI_ERROR_INVALID_VALUE.
  if (parameterPosition < 1 || parameterPosition > 9) return IVI_ERROR_INVALID_VALUE;
  return kPositionCodes[parameterPosition - 1];
}

ViStatus Ivi_CheckBooleanRange(ViBoolean value, ViInt32 parameterPosition) {
  // Strict: a nonzero value other than VI_TRUE is refused, so 2 at position 4 gives
  // IVI_ERROR_PARAMETER4. The position is looked at only when the value is bad.
  if (value == VI_FALSE || value == VI_TRUE) return VI_SUCCESS;
  return Ivi_ParamPositionError(parameterPosition);
}

ViStatus Ivi_GetStringFromTable(const IviStringValueEntry* table, ViInt32 value, ViConstString* string) {
  if (table == nullptr || string == nullptr) return IVI_ERROR_NULL_POINTER;
  *string = findInTable(table, value);
  // On a miss the caller's pointer has already been set to null, unlike Ivi_GetValueFromTable,
  // which leaves its output as it was.
  return *string == nullptr ? IVI_ERROR_INVALID_VALUE : VI_SUCCESS;
}

ViStatus Ivi_GetValueFromTable(const IviStringValueEntry* table, ViConstString string, ViInt32* value) {
  if (table == nullptr || string == nullptr || value == nullptr) return IVI_ERROR_NULL_POINTER;
  for (const IviStringValueEntry* row = table; row->string != nullptr; ++row) {
    // Compares whole strings, case included; the first matching row wins.
    if (std::strcmp(row->string, string) == 0) {
      *value = row->value;
      return VI_SUCCESS;
    }
  }
  return IVI_ERROR_INVALID_VALUE;
}
