-- Korean terms of the status descriptions: the usage types ("kUsageType...")
-- that the multimeter's statuses use, the elaborations of the device lookup,
-- what a refusal of the driver says to change ("kDriver...") and the terms of the
-- configuration files ("kImpexp...",
-- "impexp_kUsageType..."); no session-information elaborations ("kSidl..."):
-- the translator takes the English ones.

local usageTypes_kor = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "속성 ID",
  kUsageTypeAttributeName = "속성 이름",
  kUsageTypeAttributeIdentifier = "프로퍼티",
  kUsageTypeAffectedAttribute = "영향받는 속성",
  kUsageTypeConflictingAttr = "충돌하는 프로퍼티",
  kUsageTypeConflictingProperty = "충돌하는 프로퍼티",
  kUsageTypeUnspecifiedProperty = "지정하지 않은 프로퍼티",
  kUsageTypeChannelName = "채널 이름",
  kUsageTypeFilePath = "파일 경로",
  kUsageTypeInvalidValue = "유효하지 않은 값",
  kUsageTypeMinValue = "최소값",
  kUsageTypeMaxValue = "최대값",
  kUsageTypeParameterName = "파라미터 이름",
  kUsageTypeSystemError = "시스템 오류",
  kUsageTypeValue = "값",
  kImpexpDocumentBeingWritten = "다른 프로그램이 문서를 쓰고 있습니다. 해당 프로그램이 끝나면 가져올 수 있습니다.",
  kImpexpDocumentInUse = "다른 프로그램이 문서를 사용하고 있습니다. 해당 프로그램이 끝나면 내보낼 수 있습니다.",
  kImpexpPathIsFolder = "이 경로는 파일이 아니라 폴더를 가리킵니다.",
  kImpexpPathIsSocket = "이 경로는 파일이 아니라 소켓을 가리킵니다.",
  kImpexpPathIsDevice = "이 경로는 파일이 아니라 장치를 가리킵니다.",
  kImpexpPathIsFIFO = "이 경로는 파일이 아니라 FIFO를 가리킵니다.",
  kImpexpNothingSaved = "이 세션에서 저장된 구성이 없으므로 되돌릴 구성이 없습니다. 먼저 구성을 저장하십시오.",
  kImpexpAttributeNotInConfigurations = "속성 구성에는 이 속성이 포함되지 않습니다. 내보내기에서는 제외되고 가져오기에서는 설정되지 않습니다. 가져오기 후에 속성 함수로 설정하십시오.",
  kImpexpOtherBoardKind = "이 문서는 이 세션 모델의 다른 보드 종류에서 만들어졌습니다. 세션은 자신의 보드 종류 문서만 받습니다.",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION은 파형 모드에서만 측정하는 파형 함수입니다. QXDMM_ATTR_OPERATION_MODE를 1 (QXDMM_VAL_OPERATION_WAVEFORM)로 설정하고 qxdmmPAL_ReadWaveform으로 읽거나, QXDMM_ATTR_FUNCTION을 멀티미터 모드의 함수로 설정하십시오.",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION은 파형 모드에서 측정하지 않는 함수입니다. QXDMM_ATTR_OPERATION_MODE를 0 (QXDMM_VAL_OPERATION_MULTIMETER)으로 설정하고 qxdmmPAL_Read로 읽거나, QXDMM_ATTR_FUNCTION을 파형 함수로 설정하십시오.",
  kDriverTerminalNotOnBoard = "이 보드에는 해당 단자가 없습니다. 이 트리거 라인은 이 모델의 다른 보드 종류에만 있습니다. 이 보드에 있는 단자를 설정하십시오.",
  kImpexpLinkOfAnotherUser = "이 경로는 공유 폴더(스티키, 모두 쓰기 가능)에 있는 다른 사용자의 심볼릭 링크를 거칩니다. 이러한 링크는 따라가지 않습니다.",
  kImpexpFileOfAnotherUser = "이 경로는 공유 폴더(스티키, 모두 쓰기 가능)에 있는 다른 사용자의 파일을 가리킵니다. 이러한 파일에는 쓰지 않습니다.",
  impexp_kUsageTypeSchemaErrorPath = "문서 내 위치",
  impexp_kUsageTypeSchemaRuleViolation = "위반된 스키마 규칙",
  impexp_kUsageTypeSchemaViolationType = "스키마 키워드",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "드라이버의 가장 오래된 호환 포맷 버전",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "문서의 가장 오래된 호환 포맷 버전",
  impexp_kUsageTypeAttributeConfigurationVersion = "문서의 생성기 버전",
  impexp_kUsageTypeDocumentProduct = "문서의 제품",
  impexp_kUsageTypeSessionProduct = "이 세션의 제품",
  errorCodeIfAliasNotFound = "시스템 구성에 이 이름의 장치가 없습니다.",
  errorCode = "오류 코드",
  error = "시스템 구성에서 오류를 보고했습니다.",
  qxapalerr_softwareFaultAPALInternalUseOnly = "드라이버에서 내부 오류가 발생했습니다.",
}

function usageTypes_kor.getString(key)
  return terms[key]
end

usageTypes_kor.tprint = require("qxmxl_utilities").tprint

return usageTypes_kor
