// The plug-in's translators: only "qxxlator_default"; every other name goes
// to the translator manager.

#include "qxxlator/defaultTranslator.h"
#include "qxxlator/registration.h"

namespace {

const tXlatorRegistrar gDefaultRegistrar(defaultXlatorRegistration());

}  // namespace
