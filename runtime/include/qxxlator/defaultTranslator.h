#pragma once
// The built-in translator "qxxlator_default": static descriptions from the
// explanation files of <qxShared32Dir>/errors, in the requested language and
// then in English. It gives no dynamic descriptions.

#include "qxxlatormgr/xlatorInterface.h"

inline constexpr char kDefaultXlatorName[] = "qxxlator_default";

// This library's registration record of the default translator (settings
// "{}"); a library links it with a tXlatorRegistrar.
tXlatorRegistration& defaultXlatorRegistration() noexcept;
