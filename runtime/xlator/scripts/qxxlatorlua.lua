-- The environment of a translator instance and the message handler of its
-- calls. Only preloaded modules can be required: the driver's registration
-- names no search path.

local json = require "json"
require "stdint"
local qxxlatorluautils = require "qxxlatorluautils"

-- The message, a line feed and the interpreter's traceback.
function qxxlatorlua_errHandler(message)
  return tostring(message) .. "\n" .. debug.traceback()
end

-- "a;b" with variables expanded, "\" turned into "/", each piece ending in
-- "/?.lua".
local function searchPath(name, paths)
  local pieces = {}
  for piece in string.gmatch(paths, "[^;]+") do
    piece = string.gsub(qxxlatorluautils.expandPath(name, piece), "\\", "/")
    if string.sub(piece, -1) ~= "/" then
      piece = piece .. "/"
    end
    table.insert(pieces, piece .. "?.lua")
  end
  return table.concat(pieces, ";")
end

function qxxlatorlua_setupEnv(name, registrationInfo)
  local registration, _, message = json.decode(registrationInfo)
  if type(registration) ~= "table" then
    error("invalid registration information: " .. tostring(message or registrationInfo))
  end
  qxxlatorlua_name = name
  qxxlatorlua_settings = {}
  if registration.qxxlatorlua_path then
    package.path = searchPath(name, registration.qxxlatorlua_path)
  else
    package.path = ""
  end
  package.cpath = ""
  qxxlatorlua_xlator = require(registration.qxxlatorlua_xlator)
  if registration.qxxlatorlua_settings then
    qxxlatorlua_settings = registration.qxxlatorlua_settings
  end
end
