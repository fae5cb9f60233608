#pragma once
// A fixed configuration a driver measures with for a moment (the device
// temperature, a range step), applied over the user's: every listed
// attribute is saved before any is set, so a save refused after some sets
// can never leave an attribute that a set changed through its callbacks
// unsaved, and each saved value is the user's stored one, not a read-back
// that a set function already changed.

#include <span>

#include "driverCommon/tIVIRestoreState.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

struct tInt32Setting {
  ViAttr id;
  ViInt32 value;
};

struct tReal64Setting {
  ViAttr id;
  ViReal64 value;
};

// Texts are set to "", the others to their values, in this order, all with
// option flags 4. `followers` are the attributes the sets change through
// their write callbacks (the function's write sets the input resistance):
// saved with the others but never set, so a restore in save order writes
// them back after the sets' own write-backs changed them again.
struct tTemporaryConfiguration {
  std::span<const ViAttr> texts;
  std::span<const tInt32Setting> int32s;
  std::span<const tReal64Setting> real64s;
  std::span<const ViAttr> followers = {};
};

// Saves every attribute of the configuration into `saved`, then sets each.
// When a save fails nothing is set and `saved` forgets the configuration's
// attributes again; the first failing set ends the sets.
void applyTemporaryConfiguration(ViSession vi, const tTemporaryConfiguration& configuration, tIVIRestoreState& saved,
                                 nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
