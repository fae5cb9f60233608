-- Simplified Chinese terms of the status descriptions: the usage types ("kUsageType...")
-- that the multimeter's statuses use, the elaborations of the device lookup,
-- what a refusal of the driver says to change ("kDriver...") and the terms of the
-- configuration files ("kImpexp...",
-- "impexp_kUsageType..."); no session-information elaborations ("kSidl..."):
-- the translator takes the English ones.

local usageTypes_chs = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "属性ID",
  kUsageTypeAttributeName = "属性名",
  kUsageTypeAttributeIdentifier = "属性",
  kUsageTypeAffectedAttribute = "受影响的属性：",
  kUsageTypeConflictingAttr = "冲突属性",
  kUsageTypeConflictingProperty = "冲突属性",
  kUsageTypeUnspecifiedProperty = "未指定的属性",
  kUsageTypeChannelName = "通道名",
  kUsageTypeFilePath = "文件路径",
  kUsageTypeInvalidValue = "无效值",
  kUsageTypeMinValue = "最小值",
  kUsageTypeMaxValue = "最大值",
  kUsageTypeParameterName = "参数名",
  kUsageTypeSystemError = "系统错误",
  kUsageTypeValue = "值",
  kImpexpDocumentBeingWritten = "另一个程序正在写入该文档。该程序完成后即可导入。",
  kImpexpDocumentInUse = "另一个程序正在使用该文档。该程序完成后即可导出。",
  kImpexpPathIsFolder = "该路径指向文件夹，而不是文件。",
  kImpexpPathIsSocket = "该路径指向套接字，而不是文件。",
  kImpexpPathIsDevice = "该路径指向设备，而不是文件。",
  kImpexpPathIsFIFO = "该路径指向 FIFO，而不是文件。",
  kImpexpNothingSaved = "此会话中未保存任何配置，因此没有可恢复的配置。请先保存配置。",
  kImpexpAttributeNotInConfigurations = "属性配置不包含此属性：导出时会将其省略，导入时不会设置它。请在导入后使用属性函数设置它。",
  kImpexpOtherBoardKind = "该文档是在此会话型号的另一种板卡类型上创建的；会话只接受其自身板卡类型的文档。",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION 是只有波形模式才测量的波形函数：请将 QXDMM_ATTR_OPERATION_MODE 设为 1 (QXDMM_VAL_OPERATION_WAVEFORM) 并用 qxdmmPAL_ReadWaveform 读取，或将 QXDMM_ATTR_FUNCTION 设为万用表模式的函数。",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION 是波形模式不测量的函数：请将 QXDMM_ATTR_OPERATION_MODE 设为 0 (QXDMM_VAL_OPERATION_MULTIMETER) 并用 qxdmmPAL_Read 读取，或将 QXDMM_ATTR_FUNCTION 设为波形函数。",
  kDriverTerminalNotOnBoard = "该板卡没有此端子：只有该型号的其他板卡类型才有此触发线。请设置该板卡具有的端子。",
  kImpexpLinkOfAnotherUser = "该路径经过共享文件夹（粘滞位，所有人可写）中另一个用户的符号链接；不会跟随这样的链接。",
  kImpexpFileOfAnotherUser = "该路径指向共享文件夹（粘滞位，所有人可写）中另一个用户的文件；不会写入这样的文件。",
  impexp_kUsageTypeSchemaErrorPath = "文档中的位置",
  impexp_kUsageTypeSchemaRuleViolation = "违反的架构规则",
  impexp_kUsageTypeSchemaViolationType = "架构关键字",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "驱动程序最早兼容的格式版本",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "文档最早兼容的格式版本",
  impexp_kUsageTypeAttributeConfigurationVersion = "文档中的生成器版本",
  impexp_kUsageTypeDocumentProduct = "文档的产品",
  impexp_kUsageTypeSessionProduct = "此会话的产品",
  errorCodeIfAliasNotFound = "系统配置中没有此名称的设备。",
  errorCode = "错误代码",
  error = "系统配置报告了错误。",
  qxapalerr_softwareFaultAPALInternalUseOnly = "驱动程序发生内部错误。",
}

function usageTypes_chs.getString(key)
  return terms[key]
end

usageTypes_chs.tprint = require("qxmxl_utilities").tprint

return usageTypes_chs
