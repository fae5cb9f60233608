-- Japanese terms of the status descriptions: the usage types ("kUsageType..."),
-- the elaborations of the session-information layer ("kSidl...") and of the
-- device lookup, what a refusal of the driver says to change ("kDriver..."), and the
-- terms of the configuration files ("kImpexp...", "impexp_kUsageType...").

local usageTypes_jpn = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "属性ID",
  kUsageTypeAttributeName = "属性名",
  kUsageTypeAttributeIdentifier = "プロパティ",
  kUsageTypeAffectedAttribute = "影響される属性",
  kUsageTypeConflictingAttr = "競合しているプロパティ",
  kUsageTypeConflictingProperty = "競合しているプロパティ",
  kUsageTypeUnspecifiedProperty = "指定されていないプロパティ",
  kUsageTypeChannelName = "チャンネル名",
  kUsageTypeFilePath = "ファイルパス",
  kUsageTypeInvalidValue = "無効な値",
  kUsageTypeMinValue = "最小値",
  kUsageTypeMaxValue = "最大値",
  kUsageTypeParameterName = "パラメータ名",
  kUsageTypeSystemError = "システムエラー",
  kUsageTypeValue = "値",
  kSidlInvalidFileHandle = "ファイルハンドルが無効です。",
  kSidlInvalidLanguage = "ドライバセットアップで指定された言語が無効です。",
  kSidlInvalidTag = "ドライバセットアップタグが無効です。",
  kSidlNotBoolean = "ドライバセットアップの値がブールではありません。  0か1を使用してください。",
  kSidlNotInteger = "ドライバセットアップの値が整数ではありません。",
  kSidlRepeatedTag = "ドライバセットアップタグが繰り返されています。",
  kSidlSetupContainsEqual = "ドライバセットアップ文字列に「=」を含めることはできません。",
  kSidlSetupNotParsed = "ドライバセットアップ文字列が構文解析できません。文字列の形式については、ドキュメントを参照してください。",
  kSidlUsageTypeErrno = "システムコールからのエラーの値です。",
  kImpexpDocumentBeingWritten = "別のプログラムがドキュメントを書き込んでいます。そのプログラムが終了すると、インポートできます。",
  kImpexpDocumentInUse = "別のプログラムがドキュメントを使用しています。そのプログラムが終了すると、エクスポートできます。",
  kImpexpPathIsFolder = "このパスはファイルではなくフォルダーを指しています。",
  kImpexpPathIsSocket = "このパスはファイルではなくソケットを指しています。",
  kImpexpPathIsDevice = "このパスはファイルではなくデバイスを指しています。",
  kImpexpPathIsFIFO = "このパスはファイルではなくFIFOを指しています。",
  kImpexpNothingSaved = "このセッションでは構成が保存されていないため、元に戻す構成がありません。先に構成を保存してください。",
  kImpexpAttributeNotInConfigurations = "属性構成にはこの属性は含まれません。エクスポートでは省かれ、インポートでは設定されません。インポートの後に属性関数で設定してください。",
  kImpexpOtherBoardKind = "このドキュメントは、このセッションのモデルの別のボード種類で作成されました。セッションは自身のボード種類のドキュメントだけを受け付けます。",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION は波形モードだけが測定する波形関数です。QXDMM_ATTR_OPERATION_MODE を 1 (QXDMM_VAL_OPERATION_WAVEFORM) に設定して qxdmmPAL_ReadWaveform で読み取るか、QXDMM_ATTR_FUNCTION をマルチメータモードの関数に設定してください。",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION は波形モードでは測定しない関数です。QXDMM_ATTR_OPERATION_MODE を 0 (QXDMM_VAL_OPERATION_MULTIMETER) に設定して qxdmmPAL_Read で読み取るか、QXDMM_ATTR_FUNCTION を波形関数に設定してください。",
  kDriverTerminalNotOnBoard = "このボードにはその端子がありません。このトリガラインを持つのはこのモデルの他のボード種類だけです。このボードにある端子を設定してください。",
  kImpexpLinkOfAnotherUser = "このパスは、共有フォルダー（スティッキー、全員が書き込み可能）にある別のユーザーのシンボリックリンクを経由しています。このようなリンクはたどりません。",
  kImpexpFileOfAnotherUser = "このパスは、共有フォルダー（スティッキー、全員が書き込み可能）にある別のユーザーのファイルを指しています。このようなファイルには書き込みません。",
  impexp_kUsageTypeSchemaErrorPath = "ドキュメント内の位置",
  impexp_kUsageTypeSchemaRuleViolation = "違反したスキーマ規則",
  impexp_kUsageTypeSchemaViolationType = "スキーマのキーワード",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "ドライバの最も古い互換フォーマットバージョン",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "ドキュメントの最も古い互換フォーマットバージョン",
  impexp_kUsageTypeAttributeConfigurationVersion = "ドキュメント内のジェネレータバージョン",
  impexp_kUsageTypeDocumentProduct = "ドキュメントの製品",
  impexp_kUsageTypeSessionProduct = "このセッションの製品",
  errorCodeIfAliasNotFound = "この名前のデバイスはシステム構成にありません。",
  errorCode = "エラーコード",
  error = "システム構成がエラーを報告しました。",
  qxapalerr_softwareFaultAPALInternalUseOnly = "ドライバで内部エラーが発生しました。",
}

function usageTypes_jpn.getString(key)
  return terms[key]
end

usageTypes_jpn.tprint = require("qxmxl_utilities").tprint

return usageTypes_jpn
