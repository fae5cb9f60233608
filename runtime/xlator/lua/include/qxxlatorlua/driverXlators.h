#pragma once
// The translators a driver library registers: "mxlator_qxDMM", preloading the
// scripts `preloads` lists, and "qxxlator_default". A library defines one
// object of this type at namespace scope; it links both records into the
// library's own registration list at load and unlinks them at unload.

#include "qxxlator/defaultTranslator.h"
#include "qxxlator/registration.h"
#include "qxxlatorlua/embeddedScript.h"
#include "qxxlatorlua/luaXlator.h"

template <tEmbeddedScriptList (*preloads)()>
class tDriverXlators {
 public:
  tDriverXlators() noexcept = default;
  tDriverXlators(const tDriverXlators&) = delete;
  tDriverXlators& operator=(const tDriverXlators&) = delete;

 private:
  static tXlatorInterface* create(const char* name, const char* settings, qxerr::Status* status) {
    return createLuaXlator(name, settings, preloads(), status);
  }

  tXlatorRegistration _lua{nullptr, nullptr, kLuaXlatorName, kLuaXlatorSettings, create};
  tXlatorRegistrar _luaRegistrar{_lua};
  tXlatorRegistrar _defaultRegistrar{defaultXlatorRegistration()};
};
