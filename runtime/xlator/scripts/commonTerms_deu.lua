-- German terms of the status descriptions: the usage types ("kUsageType..."),
-- the elaborations of the session-information layer ("kSidl...") and of the
-- device lookup, what a refusal of the driver says to change ("kDriver..."), and the
-- terms of the configuration files ("kImpexp...", "impexp_kUsageType...").

local usageTypes_deu = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "Attribut-ID",
  kUsageTypeAttributeName = "Attributname",
  kUsageTypeAttributeIdentifier = "Eigenschaft",
  kUsageTypeAffectedAttribute = "Betroffenes Attribut",
  kUsageTypeConflictingAttr = "Widersprüchliche Eigenschaften",
  kUsageTypeConflictingProperty = "Widersprüchliche Eigenschaft",
  kUsageTypeUnspecifiedProperty = "Nicht spezifizierte Eigenschaft",
  kUsageTypeChannelName = "Kanalname",
  kUsageTypeFilePath = "Dateipfad",
  kUsageTypeInvalidValue = "Ungültiger Wert",
  kUsageTypeMinValue = "Mindestwert",
  kUsageTypeMaxValue = "Höchstwert",
  kUsageTypeParameterName = "Parametername",
  kUsageTypeSystemError = "Systemfehler",
  kUsageTypeValue = "Wert",
  kSidlInvalidFileHandle = "Ungültiges Datei-Handle.",
  kSidlInvalidLanguage = "Die in DriverSetup angegebene Sprache ist ungültig.",
  kSidlInvalidTag = "Ungültiges DriverSetup-Tag",
  kSidlNotBoolean = "DriverSetup-Wert ist nicht boolesch.  Wählen Sie 0 oder 1.",
  kSidlNotInteger = "DriverSetup-Wert ist keine ganze Zahl.",
  kSidlRepeatedTag = "Doppeltes DriverSetup-Tag",
  kSidlSetupContainsEqual = "DriverSetup-String darf kein '=' enthalten",
  kSidlSetupNotParsed = "DriverSetup-String kann nicht analysiert werden! Entnehmen Sie der Dokumentation Informationen zum String-Format.",
  kSidlUsageTypeErrno = "Wert \"errno\" vom Systemaufruf.",
  kImpexpDocumentBeingWritten = "Ein anderes Programm schreibt gerade das Dokument. Der Import gelingt, sobald dieses Programm damit fertig ist.",
  kImpexpDocumentInUse = "Ein anderes Programm hält das Dokument. Der Export gelingt, sobald dieses Programm damit fertig ist.",
  kImpexpPathIsFolder = "Der Pfad bezeichnet einen Ordner, keine Datei.",
  kImpexpPathIsSocket = "Der Pfad bezeichnet einen Socket, keine Datei.",
  kImpexpPathIsDevice = "Der Pfad bezeichnet ein Gerät, keine Datei.",
  kImpexpPathIsFIFO = "Der Pfad bezeichnet ein FIFO, keine Datei.",
  kImpexpNothingSaved = "In dieser Sitzung wurde keine Konfiguration gespeichert, also gibt es keine, zu der zurückgekehrt werden kann. Speichern Sie zuerst eine.",
  kImpexpAttributeNotInConfigurations = "Attributkonfigurationen enthalten dieses Attribut nicht: Ein Export lässt es aus, und ein Import setzt es nicht. Setzen Sie es nach dem Import mit den Attributfunktionen.",
  kImpexpOtherBoardKind = "Das Dokument wurde auf einer anderen Kartenart des Modells dieser Sitzung erstellt; eine Sitzung nimmt nur die Dokumente ihrer eigenen Kartenart an.",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION enthält eine Signalformfunktion, die nur der Signalformmodus misst: Setzen Sie QXDMM_ATTR_OPERATION_MODE auf 1 (QXDMM_VAL_OPERATION_WAVEFORM) und lesen Sie mit qxdmmPAL_ReadWaveform, oder setzen Sie QXDMM_ATTR_FUNCTION auf eine Funktion des Multimetermodus.",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION enthält eine Funktion, die der Signalformmodus nicht misst: Setzen Sie QXDMM_ATTR_OPERATION_MODE auf 0 (QXDMM_VAL_OPERATION_MULTIMETER) und lesen Sie mit qxdmmPAL_Read, oder setzen Sie QXDMM_ATTR_FUNCTION auf eine Signalformfunktion.",
  kDriverTerminalNotOnBoard = "Die Karte hat keinen solchen Anschluss: Nur andere Kartenarten des Modells haben diese Triggerleitung. Setzen Sie einen Anschluss, den diese Karte hat.",
  kImpexpLinkOfAnotherUser = "Der Pfad führt über eine symbolische Verknüpfung eines anderen Benutzers in einem gemeinsamen Ordner (Sticky-Bit, für alle beschreibbar); einer solchen Verknüpfung wird nicht gefolgt.",
  kImpexpFileOfAnotherUser = "Der Pfad bezeichnet eine Datei eines anderen Benutzers in einem gemeinsamen Ordner (Sticky-Bit, für alle beschreibbar); in eine solche Datei wird nicht geschrieben.",
  impexp_kUsageTypeSchemaErrorPath = "Stelle im Dokument",
  impexp_kUsageTypeSchemaRuleViolation = "Verletzte Schemaregel",
  impexp_kUsageTypeSchemaViolationType = "Schema-Schlüsselwort",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Älteste kompatible Formatversion des Treibers",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Älteste kompatible Formatversion des Dokuments",
  impexp_kUsageTypeAttributeConfigurationVersion = "Generatorversion im Dokument",
  impexp_kUsageTypeDocumentProduct = "Produkt des Dokuments",
  impexp_kUsageTypeSessionProduct = "Produkt dieser Sitzung",
  errorCodeIfAliasNotFound = "Die Systemkonfiguration kennt kein Gerät dieses Namens.",
  errorCode = "Fehlercode",
  error = "Die Systemkonfiguration hat einen Fehler gemeldet.",
  qxapalerr_softwareFaultAPALInternalUseOnly = "Im Treiber ist ein interner Fehler aufgetreten.",
}

function usageTypes_deu.getString(key)
  return terms[key]
end

usageTypes_deu.tprint = require("qxmxl_utilities").tprint

return usageTypes_deu
