-- Simplified Chinese terms of the status descriptions: the usage types ("kUsageType...")
-- that the multimeter's statuses use and the elaborations of the configuration
-- files ("kImpexp..."); no session-information elaborations.

local usageTypes_chs = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "属性ID",
  kUsageTypeAttributeIdentifier = "属性",
  kUsageTypeAffectedAttribute = "受影响的属性：",
  kUsageTypeConflictingAttr = "冲突属性",
  kUsageTypeConflictingProperty = "冲突属性",
  kUsageTypeUnspecifiedProperty = "未指定的属性",
  kUsageTypeChannelName = "通道名",
  kUsageTypeFilePath = "文件路径",
  kUsageTypeInvalidValue = "无效值",
  kUsageTypeMinValue = "最小值",
  kUsageTypeParameterName = "参数名",
  kUsageTypeSystemError = "系统错误",
  kUsageTypeValue = "值",
  kImpexpDocumentBeingWritten = "另一个程序正在写入该文档。该程序完成后即可导入。",
  kImpexpDocumentInUse = "另一个程序正在使用该文档。该程序完成后即可导出。",
  kImpexpPathIsFolder = "该路径指向文件夹，而不是文件。",
  kImpexpPathIsSocket = "该路径指向套接字，而不是文件。",
  kImpexpPathIsDevice = "该路径指向设备，而不是文件。",
  kImpexpPathIsFIFO = "该路径指向 FIFO，而不是文件。",
}

function usageTypes_chs.getString(key)
  return terms[key]
end

usageTypes_chs.tprint = require("qxmxl_utilities").tprint

return usageTypes_chs
