// The translators of the V31x driver: "mxlator_qxDMM" with ten embedded
// scripts (no Korean or Chinese terms) and "qxxlator_default".

#include "qxxlator/registration.h"
#include "qxxlatorlua/driverXlators.h"
#include "qxxlatorlua/embeddedScripts.h"

namespace {

tDriverXlators<v31xPreloads> gXlators;

}  // namespace

extern "C" __attribute__((visibility("default"))) const tXlatorRegistration* qxxlator_GetRegistrations() {
  return &xlatorRegistrationList();
}
