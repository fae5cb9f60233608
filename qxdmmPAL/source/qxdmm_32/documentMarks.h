#pragma once
// Which listed attributes the session's documents (exports and saves)
// carry, which the import/export library asks in place of the engine's mark.

#include "qxivi/types.h"

namespace qxdmmPAL {

// Whether the user set the attribute, as documents see it. A trigger's
// carrier counts as set when the user set it, its type or its terminal text,
// and only while its value names the trigger in force: a value the board's
// table of the carrier holds, which the session takes back, and the value of
// no terminal only for an empty text. Any other attribute answers with the
// engine's mark. Reads only, records nothing; the form of
// Ivi_AttributeWasSetByUser.
ViBoolean documentCarries(ViSession vi, ViConstString channel, ViAttr id) noexcept;

// Whether the user set the attribute, as a caller asks: a trigger's carrier
// counts as set when the user set it, its type or its terminal text, whatever
// its value names; any other attribute answers with the engine's mark.
ViBoolean countsAsSetByUser(ViSession vi, ViConstString channel, ViAttr id) noexcept;

}  // namespace qxdmmPAL
