#pragma once
// The hardware form of one scan-list entry: the words the device's sequencer
// executes (16 per V31x entry, 13 per V22A entry), read afresh from the owning
// entry on every encode.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"

namespace nQXSLGEN300 {

class iHWScanListEntry : public nQXMDBG100::iTraceable {
 public:
  // Writes the entry's words at `output`; never sets a status.
  virtual void encode(uint16_t* output, nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXSLGEN300
