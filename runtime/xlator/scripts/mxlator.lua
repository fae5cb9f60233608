-- The translator "mxlator": static descriptions of status codes from the
-- explanation files, and dynamic descriptions of a status JSON localized
-- through the term dictionaries and the attribute tables.

-- The JSON module written in Lua: its memory is the interpreter's, so a
-- shortage raises an error the caller catches. (lua-cjson's buffers come
-- from malloc, and it ends the process when one is refused.)
local json = require "json"
local utilities = require "qxmxl_utilities"
local qxxlatorluautils = require "qxxlatorluautils"

local mxlator = {}

-- Development environments by index 0..3.
mxlator.Ades = { "none", "jw", "twc", "qworks" }

local kUnsupportedFormat = -52029

-- Values of these usage types are attribute ids.
local attributeIdUsages = {
  kUsageTypeAttributeId = true,
  kUsageTypeAttributeIdentifier = true,
  kUsageTypeAffectedAttribute = true,
  kUsageTypeConflictingAttr = true,
  kUsageTypeConflictingProperty = true,
  kUsageTypeUnspecifiedProperty = true,
}

-- Only preloaded modules can load, so a module that failed once always
-- fails in this state: remember it.
local missingModules = {}

local function tryRequire(name)
  if missingModules[name] then
    return nil
  end
  local ok, module = pcall(require, name)
  if ok then
    return module
  end
  missingModules[name] = true
  return nil
end

local function checkEncoding(module)
  assert(module.encoding == "utf-8", "Unsupported encoding")
  return module
end

local function findDescription(search, ...)
  local ok, description = pcall(search, ...)
  if ok then
    return description
  end
  return nil
end

function mxlator.getStaticDesc(code, language, environment)
  local separator = string.sub(package.config, 1, 1)
  local lang3 = utilities.languageShortName(language)
  local languageDir = utilities.convertLangShortToLong(lang3)
  local settings = qxxlatorlua_settings
  local name = qxxlatorlua_name
  local standardErrDir
  if settings.qxSharedErrorsDir then
    standardErrDir = qxxlatorluautils.expandPath(name, settings.qxSharedErrorsDir)
  end
  code = qxmxl_unmapErrorCode(code)

  local desc
  local errorsTable = tryRequire("errors_" .. lang3)
  if not errorsTable and lang3 ~= "eng" then
    errorsTable = tryRequire("errors_eng")
  end
  if errorsTable then
    desc = checkEncoding(errorsTable).getString(code)
  end

  if desc == nil and settings.MWErrorsDir and settings.driverName then
    local dir = qxxlatorluautils.expandPath(name, settings.MWErrorsDir) .. separator .. settings.driverName .. separator
    desc = findDescription(qxxlatorluautils.findErrorDescriptionFromDir, dir .. languageDir, code)
    desc = qxxlatorluautils.mbsToUtf8(language, desc)
    if desc == nil and languageDir ~= "English" then
      desc = findDescription(qxxlatorluautils.findErrorDescriptionFromDir, dir .. "English", code)
      desc = qxxlatorluautils.mbsToUtf8(0, desc)
    end
  end
  if desc == nil and standardErrDir then
    desc = findDescription(qxxlatorluautils.findErrorDescriptionFromErrorsDir, standardErrDir, code, language)
    desc = qxxlatorluautils.mbsToUtf8(language, desc)
  end
  if desc == nil and standardErrDir then
    desc = findDescription(qxxlatorluautils.findErrorDescriptionFromErrorsDir, standardErrDir, code, 0)
    desc = qxxlatorluautils.mbsToUtf8(0, desc)
  end
  -- nil when no description is known: the native side reports that, so no
  -- text stands in for one.
  return desc
end

-- The attribute table of the driver: the first of the names that loads,
-- else the default table. The second result is the failure note.
local function attributeTable(lang3, environment, adeName)
  local driverName = qxxlatorlua_settings.driverName
  local names = {}
  if driverName then
    local prefix = driverName .. "_attributes_"
    if environment ~= 0 then
      table.insert(names, prefix .. lang3 .. "_" .. adeName)
      if lang3 ~= "eng" then
        table.insert(names, prefix .. "eng_" .. adeName)
      end
    end
    table.insert(names, prefix .. lang3)
    if lang3 ~= "eng" then
      table.insert(names, prefix .. "eng")
    end
  end
  table.insert(names, "qxmxl_defaultAttrTable")
  for _, name in ipairs(names) do
    local module = tryRequire(name)
    if module then
      return checkEncoding(module), ""
    end
  end
  return nil, "Cannot load " .. names[#names] .. "\n"
end

-- A JSON value as text: numbers without a decimal point when integral.
local function toText(value)
  if value == json.null then
    return "null"
  end
  if type(value) == "table" then
    return json.encode(value)
  end
  return tostring(value)
end

local function isArray(value)
  if type(value) ~= "table" then
    return false
  end
  local count = 0
  for _ in pairs(value) do
    count = count + 1
  end
  return count > 0 and count == #value
end

-- Each element of an array value through `convert`, or the single value.
local function mapValue(value, convert)
  if isArray(value) then
    local texts = {}
    for index, element in ipairs(value) do
      texts[index] = convert(element)
    end
    return texts
  end
  return convert(value)
end

local function attributeIdText(number)
  local id = tonumber(number)
  if id == nil or id ~= id or id >= 2 ^ 63 or id < -2 ^ 63 then
    return nil
  end
  return string.format("%08X", id)
end

function mxlator.getDynamicDesc(statusJson, language, environment, format)
  if format ~= "json1" then
    return kUnsupportedFormat
  end
  local errorContext, after, decodeError = json.decode(statusJson, 1, json.null)
  if decodeError then
    error("the status JSON cannot be decoded: " .. decodeError)
  end
  if string.find(statusJson, "%S", after) then
    error("the status JSON is followed by more text")
  end
  if type(errorContext) ~= "table" or errorContext == json.null then
    error("the status JSON is not an object")
  end
  local lang3 = utilities.languageShortName(language)
  if lang3 == "zzz" then
    language = 0
  end
  -- Indexes 4..15 fit the flag bits but name no environment.
  if mxlator.Ades[environment + 1] == nil then
    environment = 0
  end
  local adeName = mxlator.Ades[environment + 1]

  local attributes, internalErrorString = attributeTable(lang3, environment, adeName)
  local english = tryRequire("commonTerms_eng")
  local dictionary = tryRequire("commonTerms_" .. lang3) or english
  if dictionary then
    checkEncoding(dictionary)
  end
  if english then
    checkEncoding(english)
  end

  -- A term the language's dictionary lacks is given in English; only a key
  -- no dictionary knows stands as it is.
  local function term(key)
    return dictionary and dictionary.getString(key) or english and english.getString(key) or key
  end

  local function attribute(number)
    local id = attributeIdText(number)
    local entry = id and attributes and attributes.getAttribute(id)
    if entry then
      return entry
    end
    return { shortName = id and ("0x" .. id) or toText(number), enums = {} }
  end

  local dynamic = {}
  local info = errorContext.translator_info
  local items = type(info) == "table" and info.ordered_data or nil
  if type(items) == "table" then
    for _, item in ipairs(items) do
      if type(item) == "table" then
        if item.type == "usage" then
          local entry = { type = "usage", key = term(item.usage) }
          local valueType = item.value_type
          if item.value ~= nil and type(valueType) ~= "table" then
            if attributeIdUsages[item.usage] then
              entry.value = mapValue(item.value, function(value)
                return attribute(value).shortName or toText(value)
              end)
            else
              entry.value = mapValue(item.value, toText)
            end
          elseif item.value ~= nil and valueType.type == "enum" then
            local enums = attribute(valueType.id).enums or {}
            entry.value = mapValue(item.value, function(value)
              return enums[toText(value)] or toText(value)
            end)
          end
          table.insert(dynamic, entry)
        elseif item.type == "elaboration" or item.type == "header" then
          table.insert(dynamic, { type = item.type, value = term(item.usage) })
        elseif item.type == "empty" then
          table.insert(dynamic, { type = "empty" })
        end
      end
    end
  end

  local debugList = {}
  if errorContext.component ~= nil then
    table.insert(debugList, { type = "usage", key = "Component", value = toText(errorContext.component) })
  end
  if errorContext.file ~= nil then
    table.insert(debugList, { type = "usage", key = "File", value = toText(errorContext.file) })
  end
  if errorContext.line ~= nil then
    table.insert(debugList, { type = "usage", key = "Line", value = toText(errorContext.line) })
  end
  if internalErrorString ~= "" then
    table.insert(debugList, { type = "usage", key = "internal_error_string", value = internalErrorString })
  end
  errorContext.translator_info = nil
  errorContext.component = nil
  errorContext.file = nil
  errorContext.line = nil
  table.insert(debugList, { type = "usage", key = "rest_of_input_json", value = json.encode(errorContext) })

  return json.encode({ dynamic = dynamic, debug = debugList })
end

return mxlator
