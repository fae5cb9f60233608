// The translators of the V22A driver: "mxlator_qxDMM" with twelve embedded
// scripts (Korean and Chinese terms after the Japanese) and "qxxlator_default".

#include "qxxlator/registration.h"
#include "qxxlatorlua/driverXlators.h"
#include "qxxlatorlua/embeddedScripts.h"

namespace {

tDriverXlators<v22aPreloads> gXlators;

}  // namespace

extern "C" __attribute__((visibility("default"))) const tXlatorRegistration* qxxlator_GetRegistrations() {
  return &xlatorRegistrationList();
}
