// The translators of the V31x driver: "mxlator_qxDMM" with ten embedded
// scripts (no Korean or Chinese terms) and "qxxlator_default".

#include <iterator>

#include "qxxlator/defaultTranslator.h"
#include "qxxlator/registration.h"
#include "qxxlatorlua/embeddedScripts.h"
#include "qxxlatorlua/luaXlator.h"

namespace {

const tEmbeddedScript* const kPreloads[] = {
    &qxLuaScript_json,
    &qxLuaScript_util,
    &qxLuaScript_commonTerms_eng,
    &qxLuaScript_commonTerms_jpn,
    &qxLuaScript_commonTerms_fra,
    &qxLuaScript_commonTerms_deu,
    &qxLuaScript_qxmxl_defaultAttrTable,
    &qxLuaScript_mxlator,
    &qxLuaScript_qxmxl_utilities,
    &qxLuaScript_qxxlatorlua,
};

tXlatorInterface* createMxlator(const char* name, const char* settings, qxerr::Status* status) {
  return createLuaXlator(name, settings, {kPreloads, std::size(kPreloads)}, status);
}

tXlatorRegistration gMxlator{nullptr, nullptr, kLuaXlatorName, kLuaXlatorSettings, createMxlator};
const tXlatorRegistrar gMxlatorRegistrar(gMxlator);
const tXlatorRegistrar gDefaultRegistrar(defaultXlatorRegistration());

}  // namespace

extern "C" __attribute__((visibility("default"))) const tXlatorRegistration* qxxlator_GetRegistrations() {
  return &xlatorRegistrationList();
}
