-- Language names of the translator scripts and a debug printer.

local qxmxl_utilities = {}

-- Index 0..5 in order; any other index is "zzz" / "Zzzzzzz".
local languages = {
  { short = "eng", long = "English" },
  { short = "fra", long = "French" },
  { short = "deu", long = "German" },
  { short = "jpn", long = "Japanese" },
  { short = "kor", long = "Korean" },
  { short = "chs", long = "ChineseS" },
}
local unknown = { short = "zzz", long = "Zzzzzzz" }

local function byField(field, value)
  for _, language in ipairs(languages) do
    if language[field] == value then
      return language
    end
  end
  return unknown
end

-- The three-letter name of a language index.
function qxmxl_utilities.languageShortName(index)
  return (languages[(tonumber(index) or -1) + 1] or unknown).short
end

function qxmxl_utilities.convertLangShortToLong(short)
  return byField("short", short).long
end

function qxmxl_utilities.convertLangLongToShort(long)
  return byField("long", long).short
end

-- Prints a table recursively, two blanks of indent per level.
function qxmxl_utilities.tprint(tbl, indent)
  indent = indent or 0
  for key, value in pairs(tbl) do
    local line = string.rep("  ", indent) .. tostring(key) .. ":"
    if type(value) == "table" then
      print(line)
      qxmxl_utilities.tprint(value, indent + 1)
    else
      print(line .. " " .. tostring(value))
    end
  end
end

return qxmxl_utilities
