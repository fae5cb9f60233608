#pragma once
// The translators a driver library registers: "mxlator_qxDMM", preloading the
// scripts `preloads` lists, and "qxxlator_default". A library defines one
// object of this type at namespace scope; it links both records into the
// library's own registration list at load and unlinks them at unload. The
// library's "mxlator_qxDMM" translators share one kept interpreter state.

#include <cstring>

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
  // The registration's own name and settings share the library's kept
  // state; any other gets a state of its own.
  static tXlatorInterface* create(const char* name, const char* settings, qxerr::Status* status) {
    if (name != nullptr && settings != nullptr && std::strcmp(name, kLuaXlatorName) == 0 &&
        std::strcmp(settings, kLuaXlatorSettings) == 0) {
      return createKeptLuaXlator(name, settings, preloads(), _kept, status);
    }
    return createLuaXlator(name, settings, preloads(), status);
  }

  static inline tKeptLuaState _kept;

  tXlatorRegistration _lua{nullptr, nullptr, kLuaXlatorName, kLuaXlatorSettings, create};
  tXlatorRegistrar _luaRegistrar{_lua};
  tXlatorRegistrar _defaultRegistrar{defaultXlatorRegistration()};
};
