#pragma once
// State of the simulated kernel drivers' regi service, part of tState.

#include <cstdint>

#include "qxorb/tGUID.h"
#include "qxpalu/standin.h"

namespace qxmrl {

struct tRegiDevice {
  nQXORB100::tGUID guid;
  uint32_t marshalVersion;
};

struct tRegiScript {
  nQXORB100::tGUID device;
  uint32_t code;
  int32_t result;
  qxpalu_standin::tVector<uint8_t> output;
  uint32_t times;  // 0: every call
};

struct tRegiRecord {
  uint64_t sequence = 0;
  nQXORB100::tGUID device;
  uint32_t code = 0;
  bool hasInput = false;
  uint32_t inputSize = 0;
  qxpalu_standin::tText name;
  qxpalu_standin::tVector<uint64_t> values;
  bool hasMode = false;
  uint32_t mode = 0;
  qxpalu_standin::tVector<uint8_t> bytes;
  bool hasOutput = false;
  uint32_t outputSize = 0;
  int32_t result = 0;
};

struct tRegiState {
  qxpalu_standin::tVector<tRegiDevice> devices;
  qxpalu_standin::tVector<tRegiScript> scripts;
  qxpalu_standin::tVector<tRegiRecord> records;
};

}  // namespace qxmrl
