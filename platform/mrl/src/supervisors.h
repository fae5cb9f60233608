#pragma once
// The stand-in supervisors: each decodes the serialized settings of one
// primitive kind (formats in qxmrl/testing.h).

#include <cstdint>

#include "state.h"

namespace qxmrl {

struct tSupervisor {
  const char* name;
  qxmrl_test::tSettingsKind kind;
};

// Null for a name the framework does not have.
const tSupervisor* findSupervisor(const char* name);

// Decodes `bytes` as the supervisor's format; false when they do not match it
// exactly.
bool decodeSettings(const tSupervisor& supervisor, const tVector<uint8_t>& bytes, tDecoded& decoded);

}  // namespace qxmrl
