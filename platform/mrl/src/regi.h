#pragma once
// State of the simulated kernel drivers' regi service, part of tState (the
// devices' marshal versions are in their entries).

#include <cstdint>

#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxpalu/standin.h"

namespace qxmrl {

struct tRegiScript {
  nQXORB100::tGUID device;
  uint32_t code;
  int32_t result;
  qxpalu_standin::tVector<uint8_t> output;
  uint32_t times;  // 0: every call
};

// A regi command as the stand-in keeps it: the test view's head, its texts
// and lists on the stand-in's own allocator.
struct tRegiRecord : qxmrl_test::tRegiCommandHead {
  qxpalu_standin::tText name;
  qxpalu_standin::tVector<uint64_t> values;
  qxpalu_standin::tVector<uint8_t> bytes;
};

struct tRegiState {
  qxpalu_standin::tVector<tRegiScript> scripts;
  qxpalu_standin::tVector<tRegiRecord> records;
};

}  // namespace qxmrl
