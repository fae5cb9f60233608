-- The attribute table used when no driver-specific one can be loaded: it
-- knows no attribute, so ids are shown as hexadecimal text.

local qxmxl_defaultAttrTable = { encoding = "utf-8" }

function qxmxl_defaultAttrTable.getAttribute(id)
  return nil
end

return qxmxl_defaultAttrTable
