#pragma once
// Turning a status into readable text, degrading step by step: without
// nested statuses, then the static text alone, then the bare code; when all
// fail `own` keeps the failure and the text what was translated, never a
// status's own record (its JSON: file, line, translator data), which is for
// whoever holds the status, not for a reader.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxxlator/session.h"

namespace qxxlator {

using tTranslateFunction = void (*)(Session& session, const qxerr::Status& status, int32_t language, uint32_t flags,
                                    qxhtl::String& out, qxerr::Status& own) noexcept;

// Nothing when `status` holds 0 or `own` already holds an error.
void mxlate(Session& session, const qxerr::Status& status, int32_t language, uint32_t flags,
            tTranslateFunction translate, qxhtl::String& out, qxerr::Status& own) noexcept;

// mxlate with the raw-text formatter in a session of its own.
void mxlateStatusToText(const qxerr::Status& status, int32_t language, uint32_t flags, qxhtl::String& out,
                        qxerr::Status& own) noexcept;

// The request for a status's report alone: its items in its translator's
// words, without the code's text.
inline constexpr uint32_t kTranslateStatus = 0x40000002;

// The items of `status` in `language` (a language index), when its detail
// names its translator: the lines a user reads under the code's text. ""
// when it names none or cannot be translated.
void translateItems(const qxerr::Status& status, int32_t language, qxhtl::String& out) noexcept;

// Removes line breaks at the end, then at the start: every '\r' and '\n', or
// only "\n" and "\r\n" (a lone '\r' stays), as the runtime profile says.
void trimLineBreaks(qxhtl::String& text) noexcept;

}  // namespace qxxlator
