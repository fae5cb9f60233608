-- French terms of the status descriptions: the usage types ("kUsageType..."),
-- the elaborations of the session-information layer ("kSidl...") and of the
-- device lookup, what a refusal of the driver says to change ("kDriver..."), and the
-- terms of the configuration files ("kImpexp...", "impexp_kUsageType...").

local usageTypes_fra = { encoding = "utf-8" }

local terms = {
  kUsageTypeAttributeId = "ID d'attribut",
  kUsageTypeAttributeName = "Nom d'attribut",
  kUsageTypeAttributeIdentifier = "Propriété",
  kUsageTypeAffectedAttribute = "Attribut affecté",
  kUsageTypeConflictingAttr = "Propriétés en conflit",
  kUsageTypeConflictingProperty = "Propriété en conflit",
  kUsageTypeUnspecifiedProperty = "Propriété non spécifiée",
  kUsageTypeChannelName = "Nom de la voie",
  kUsageTypeFilePath = "Chemin du fichier",
  kUsageTypeInvalidValue = "Valeur non valide",
  kUsageTypeMinValue = "Valeur minimale",
  kUsageTypeMaxValue = "Valeur maximale",
  kUsageTypeParameterName = "Nom du paramètre",
  kUsageTypeSystemError = "Erreur système",
  kUsageTypeValue = "Valeur",
  kSidlInvalidFileHandle = "Handle de fichier non valide.",
  kSidlInvalidLanguage = "La langue spécifiée dans DriverSetup n'est pas valide.",
  kSidlInvalidTag = "Tag DriverSetup non valide",
  kSidlNotBoolean = "La valeur de DriverSetup n'est pas un booléen.  Utilisez 0 ou 1.",
  kSidlNotInteger = "La valeur de DriverSetup n'est pas un entier.",
  kSidlRepeatedTag = "Tag DriverSetup répété.",
  kSidlSetupContainsEqual = "La chaîne DriverSetup ne peut pas contenir de '='.",
  kSidlSetupNotParsed = "Impossible d'analyser la chaîne DriverSetup ! Veuillez vous reporter à la documentation pour obtenir des informations sur le format de la chaîne.",
  kSidlUsageTypeErrno = "Valeur errno déclenchée par un appel système.",
  kImpexpDocumentBeingWritten = "Un autre programme est en train d'écrire le document. L'importation fonctionnera dès que ce programme aura fini de l'utiliser.",
  kImpexpDocumentInUse = "Un autre programme utilise le document. L'exportation fonctionnera dès que ce programme aura fini de l'utiliser.",
  kImpexpPathIsFolder = "Le chemin désigne un dossier, pas un fichier.",
  kImpexpPathIsSocket = "Le chemin désigne un socket, pas un fichier.",
  kImpexpPathIsDevice = "Le chemin désigne un périphérique, pas un fichier.",
  kImpexpPathIsFIFO = "Le chemin désigne un FIFO, pas un fichier.",
  kImpexpNothingSaved = "Aucune configuration n'a été enregistrée dans cette session ; il n'y en a donc aucune à rétablir. Enregistrez-en une d'abord.",
  kImpexpAttributeNotInConfigurations = "Les configurations d'attributs ne contiennent pas cet attribut : une exportation l'omet et une importation ne le définit pas. Définissez-le avec les fonctions d'attributs après l'importation.",
  kImpexpOtherBoardKind = "Le document a été créé sur un autre type de carte du modèle de cette session ; une session n'accepte que les documents de son propre type de carte.",
  kDriverWaveformFunctionInMultimeterMode = "QXDMM_ATTR_FUNCTION contient une fonction de forme d'onde, que seul le mode forme d'onde mesure : réglez QXDMM_ATTR_OPERATION_MODE sur 1 (QXDMM_VAL_OPERATION_WAVEFORM) et lisez avec qxdmmPAL_ReadWaveform, ou réglez QXDMM_ATTR_FUNCTION sur une fonction du mode multimètre.",
  kDriverMultimeterFunctionInWaveformMode = "QXDMM_ATTR_FUNCTION contient une fonction que le mode forme d'onde ne mesure pas : réglez QXDMM_ATTR_OPERATION_MODE sur 0 (QXDMM_VAL_OPERATION_MULTIMETER) et lisez avec qxdmmPAL_Read, ou réglez QXDMM_ATTR_FUNCTION sur une fonction de forme d'onde.",
  kDriverTerminalNotOnBoard = "La carte n'a pas ce terminal : seuls d'autres types de carte du modèle ont cette ligne de déclenchement. Réglez un terminal que cette carte possède.",
  kImpexpLinkOfAnotherUser = "Le chemin passe par un lien symbolique d'un autre utilisateur dans un dossier partagé (sticky, modifiable par tous) ; un tel lien n'est pas suivi.",
  kImpexpFileOfAnotherUser = "Le chemin désigne un fichier d'un autre utilisateur dans un dossier partagé (sticky, modifiable par tous) ; un tel fichier n'est pas écrit.",
  impexp_kUsageTypeSchemaErrorPath = "Emplacement dans le document",
  impexp_kUsageTypeSchemaRuleViolation = "Règle du schéma enfreinte",
  impexp_kUsageTypeSchemaViolationType = "Mot-clé du schéma",
  impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Plus ancienne version de format compatible du driver",
  impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Plus ancienne version de format compatible du document",
  impexp_kUsageTypeAttributeConfigurationVersion = "Version du générateur dans le document",
  impexp_kUsageTypeDocumentProduct = "Produit du document",
  impexp_kUsageTypeSessionProduct = "Produit de cette session",
  errorCodeIfAliasNotFound = "La configuration système ne connaît aucun périphérique de ce nom.",
  errorCode = "Code d'erreur",
  error = "La configuration système a signalé une erreur.",
  qxapalerr_softwareFaultAPALInternalUseOnly = "Le driver a rencontré une erreur interne.",
}

function usageTypes_fra.getString(key)
  return terms[key]
end

usageTypes_fra.tprint = require("qxmxl_utilities").tprint

return usageTypes_fra
