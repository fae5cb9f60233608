#pragma once
// The embedded translator scripts; each is a separate object library
// (qx_lua_script_<name>), so a library carries only the ones it lists.

#include <iterator>

#include "qxxlatorlua/embeddedScript.h"

extern const tEmbeddedScript qxLuaScript_json;  // the JSON module "json"
extern const tEmbeddedScript qxLuaScript_commonTerms_eng;
extern const tEmbeddedScript qxLuaScript_commonTerms_fra;
extern const tEmbeddedScript qxLuaScript_commonTerms_deu;
extern const tEmbeddedScript qxLuaScript_commonTerms_jpn;
extern const tEmbeddedScript qxLuaScript_commonTerms_kor;
extern const tEmbeddedScript qxLuaScript_commonTerms_chs;
extern const tEmbeddedScript qxLuaScript_qxmxl_defaultAttrTable;
extern const tEmbeddedScript qxLuaScript_mxlator;
extern const tEmbeddedScript qxLuaScript_qxmxl_utilities;
extern const tEmbeddedScript qxLuaScript_qxxlatorlua;

// The preload lists of "mxlator_qxDMM" in the two driver libraries, in load
// order; the V22A driver adds the Korean and Chinese terms after the
// Japanese. Each function is only emitted where it is called, so a library
// names only the scripts it carries.
inline tEmbeddedScriptList v31xPreloads() {
  static const tEmbeddedScript* const scripts[] = {
      &qxLuaScript_json,
      &qxLuaScript_commonTerms_eng,
      &qxLuaScript_commonTerms_jpn,
      &qxLuaScript_commonTerms_fra,
      &qxLuaScript_commonTerms_deu,
      &qxLuaScript_qxmxl_defaultAttrTable,
      &qxLuaScript_mxlator,
      &qxLuaScript_qxmxl_utilities,
      &qxLuaScript_qxxlatorlua,
  };
  return {scripts, std::size(scripts)};
}

inline tEmbeddedScriptList v22aPreloads() {
  static const tEmbeddedScript* const scripts[] = {
      &qxLuaScript_json,
      &qxLuaScript_commonTerms_eng,
      &qxLuaScript_commonTerms_jpn,
      &qxLuaScript_commonTerms_kor,
      &qxLuaScript_commonTerms_chs,
      &qxLuaScript_commonTerms_fra,
      &qxLuaScript_commonTerms_deu,
      &qxLuaScript_qxmxl_defaultAttrTable,
      &qxLuaScript_mxlator,
      &qxLuaScript_qxmxl_utilities,
      &qxLuaScript_qxxlatorlua,
  };
  return {scripts, std::size(scripts)};
}
