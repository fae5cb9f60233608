#pragma once
// A test program that links this unit (as an object, with its symbols
// exported: ENABLE_EXPORTS) plays the host of the driver: it offers the
// host's language functions "GetLangStr" and "PStrCmp", which answer with the
// language name set here ("English" at start).

#include <string>

namespace qxtest {

void setHostLanguage(const std::string& name);

}  // namespace qxtest
