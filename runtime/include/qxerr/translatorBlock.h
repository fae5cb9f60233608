#pragma once
// The translator block of a status detail:
//   "translator": <name>,
//   "translator_info": {"is_debug":"0","version":1,"ordered_data":[items...]}
// and the writers of its items.

#include <cstdint>

#include "qxerr/tElaborationWriter.h"

namespace qxerr {
class Status;
}

// A writer inside the detail object; null when no room could be reserved.
tElaborationWriter beginStatusElaboration(qxerr::Status& status) noexcept;

// Writes the block unless the detail names another translator, and leaves
// `out` at the end of "ordered_data". A refused reservation or another
// translator gives a null writer and writes nothing.
void attachTranslatorInfo(tElaborationWriter& out, const char* translatorName, qxerr::Status& status) noexcept;

// The general form. `fill` writes members of "translator_info" before
// "ordered_data" is added to it: into a new, empty object (`existingInfo`
// null), or at the end of an existing object that lacks "ordered_data"
// (`existingInfo` at its opening brace, so the fill can skip members present).
using tTranslatorInfoFill = void (*)(tElaborationWriter& info, const char* existingInfo);
tElaborationWriter openTranslatorOrderedData(qxerr::Status& status, const char* translatorName,
                                             tTranslatorInfoFill fill) noexcept;

// attachTranslatorInfo as the start of a list of items.
tElaborationWriter initElaborationWithTranslator(const char* translatorName, qxerr::Status& status) noexcept;

// Items of "ordered_data".
// {"type":"usage","usage":u,"value":v,"value_type":"string"|"int32_t"|"uint32_t"|"uint64_t"}
// A uint64 value is written as a decimal string.
tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, const char* value) noexcept;
tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, int32_t value) noexcept;
tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, uint32_t value) noexcept;
tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, uint64_t value) noexcept;
// {"type":"comment","comment":text}
tElaborationWriter& addCommentItem(tElaborationWriter& writer, const char* text) noexcept;

// The driver's translator, which turns the items into the user's words.
inline constexpr char kDriverTranslator[] = "mxlator_qxDMM";

// What a user reads under the code's text when the set-up is wrong: what was
// looked for, what is wrong with it and what to do, as three usage items
// {<subject label>: subject}, {"Reason": reason}, {"What to do": remedy}.
// A null reason or remedy writes no item.
inline constexpr char kUsageReason[] = "Reason";
inline constexpr char kUsageRemedy[] = "What to do";
tElaborationWriter& addSetupItems(tElaborationWriter& writer, const char* subjectLabel, const char* subject,
                                  const char* reason, const char* remedy) noexcept;
