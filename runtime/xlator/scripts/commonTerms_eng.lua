-- English terms of the status descriptions: the usage types ("kUsageType..."),
-- the elaborations of the session-information layer ("kSidl...") and of the
-- device lookup, what a refusal of the driver says to change ("kDriver..."), and the
-- terms of the configuration files ("kImpexp...", "impexp_kUsageType...").

local usageTypes_eng = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "Attribute Id",
  kUsageTypeAttributeName = "Attribute Name",
  kUsageTypeAttributeIdentifier = "Property",
  kUsageTypeAffectedAttribute = "Affected attribute",
  kUsageTypeConflictingAttr = "Conflicting Properties",
  kUsageTypeConflictingProperty = "Conflicting Property",
  kUsageTypeUnspecifiedProperty = "Unspecified Property",
  kUsageTypeChannelName = "Channel Name",
  kUsageTypeFilePath = "File Path",
  kUsageTypeInvalidValue = "Invalid Value",
  kUsageTypeMinValue = "Minimum Value",
  kUsageTypeMaxValue = "Maximum Value",
  kUsageTypeParameterName = "Parameter Name",
  kUsageTypeSystemError = "System Error",
  kUsageTypeValue = "Value",
  kSidlInvalidFileHandle = "Invalid file handle.",
  kSidlInvalidLanguage = "The language specified in DriverSetup is invalid.",
  kSidlInvalidTag = "Invalid DriverSetup tag",
  kSidlNotBoolean = "DriverSetup value is not a boolean.  Please use either 0 or 1.",
  kSidlNotInteger = "DriverSetup value is not an integer.",
  kSidlRepeatedTag = "Repeated DriverSetup tag.",
  kSidlSetupContainsEqual = "DriverSetup string cannot contain a '='",
  kSidlSetupNotParsed = "DriverSetup string cannot be parsed! Please refer to documentation for the string format.",
  kSidlUsageTypeErrno = "Value of errno from system call.",
  kImpexpDocumentBeingWritten = "Another program is writing the document. The import will work once that program has finished with it.",
  kImpexpDocumentInUse = "Another program holds the document. The export will work once that program has finished with it.",
  kImpexpPathIsFolder = "The path names a folder, not a file.",
  kImpexpPathIsSocket = "The path names a socket, not a file.",
  kImpexpPathIsDevice = "The path names a device, not a file.",
  kImpexpPathIsFIFO = "The path names a FIFO, not a file.",
  kImpexpNothingSaved = "No configuration was saved in this session, so there is none to revert to. Save one first.",
  kImpexpAttributeNotInConfigurations = "Attribute configurations do not carry this attribute: an export leaves it out and an import does not set it. Set it with the attribute functions after the import.",
  kImpexpOtherBoardKind = "The document was made on another board kind of this session's model; a session takes the documents of its own board kind only.",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION holds a waveform function, which only the waveform mode measures: set QXDMM_ATTR_OPERATION_MODE to 1 (QXDMM_VAL_OPERATION_WAVEFORM) and read with qxdmmPAL_ReadWaveform, or set QXDMM_ATTR_FUNCTION to a function of the multimeter mode.",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION holds a function the waveform mode does not measure: set QXDMM_ATTR_OPERATION_MODE to 0 (QXDMM_VAL_OPERATION_MULTIMETER) and read with qxdmmPAL_Read, or set QXDMM_ATTR_FUNCTION to a waveform function.",
  kDriverTerminalNotOnBoard = "The board has no such terminal: only other board kinds of the model have this trigger line. Set a terminal this board has.",
  kImpexpLinkOfAnotherUser = "The path leads through a symbolic link of another user in a shared folder (sticky, writable by everyone); such a link is not followed.",
  kImpexpFileOfAnotherUser = "The path names a file of another user in a shared folder (sticky, writable by everyone); such a file is not written.",
  impexp_kUsageTypeSchemaErrorPath = "Place in the Document",
  impexp_kUsageTypeSchemaRuleViolation = "Schema Rule Broken",
  impexp_kUsageTypeSchemaViolationType = "Schema Keyword",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Oldest Compatible Format Version of the Driver",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Oldest Compatible Format Version of the Document",
  impexp_kUsageTypeAttributeConfigurationVersion = "Generator Version in the Document",
  impexp_kUsageTypeDocumentProduct = "Product of the Document",
  impexp_kUsageTypeSessionProduct = "Product of this Session",
  errorCodeIfAliasNotFound = "The system configuration knows no device of this name.",
  errorCode = "Error Code",
  error = "The system configuration reported an error.",
  qxapalerr_softwareFaultAPALInternalUseOnly = "The driver met an internal fault.",
}

function usageTypes_eng.getString(key)
  return terms[key]
end

usageTypes_eng.tprint = require("qxmxl_utilities").tprint

return usageTypes_eng
