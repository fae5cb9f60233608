#pragma once
// The embedded translator scripts; each is a separate object library
// (qx_lua_script_<name>), so a library carries only the ones it lists.

#include "qxxlatorlua/embeddedScript.h"

extern const tEmbeddedScript qxLuaScript_json;  // the JSON module "json"
extern const tEmbeddedScript qxLuaScript_util;  // the JSON library's helper script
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
