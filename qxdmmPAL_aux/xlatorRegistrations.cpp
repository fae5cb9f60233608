// The auxiliary library's translators: only "qxxlator_default"; every other
// name, "mxlator_qxDMM" among them, goes to the translator manager.

#include "qxxlator/defaultTranslator.h"
#include "qxxlator/registration.h"

namespace {

const tXlatorRegistrar gDefaultRegistrar(defaultXlatorRegistration());

}  // namespace
