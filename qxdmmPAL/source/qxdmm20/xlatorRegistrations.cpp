// The translators of the V31x driver: "mxlator_qxDMM" with ten embedded
// scripts (no Korean or Chinese terms) and "qxxlator_default".

#include "qxxlator/defaultTranslator.h"
#include "qxxlator/registration.h"
#include "qxxlatorlua/embeddedScripts.h"
#include "qxxlatorlua/luaXlator.h"

namespace {

tXlatorInterface* createMxlator(const char* name, const char* settings, qxerr::Status* status) {
  return createLuaXlator(name, settings, v31xPreloads(), status);
}

tXlatorRegistration gMxlator{nullptr, nullptr, kLuaXlatorName, kLuaXlatorSettings, createMxlator};
const tXlatorRegistrar gMxlatorRegistrar(gMxlator);
const tXlatorRegistrar gDefaultRegistrar(defaultXlatorRegistration());

}  // namespace

extern "C" __attribute__((visibility("default"))) const tXlatorRegistration* qxxlator_GetRegistrations() {
  return &xlatorRegistrationList();
}
