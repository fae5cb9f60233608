#pragma once
// The V31x record as the V31A model builds it. A model describes itself with
// a traits struct of compile-time references (below); the V31B and V31C
// records start from this one and replace only the slots their models answer
// differently.
//
//   kTables, kACTable, kWords        the model's derived tables
//   kPlaneWidth                      entries per plane of the front-end words
//   kDefaultRanges, kDefaultRangeModeLimit   the default ranges of the MRZ names
//   kSelfCalTiming                   the model's self-calibration timing table
//   kExtraTableA, kExtraTableB
//   kCalConfigConstants, kRangeConstants, kEepromAddressTable,
//   kDoubleConstants2, kImpedanceConstants, kDimensions
//   kLC                              the V31A function set with the L/C modes
//   getRangeValue, getSettleTime     the model's own functions

#include "data/V31A.h"
#include "data/sharedBlocks.h"
#include "family/V31AFunctions.h"
#include "family/loadTime.h"
#include "family/tableSlots.h"
#include "family/v31xSlots.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

template <class tModel>
constexpr tDMMCaps makeV31xRecord(tDMMCapsDeviceInfo* info, tDMMCapsDoubleConstants* doubleConstants,
                                  const tDMMCapsSelfCalPlan* plan, tGetTimingInfo timingInfo) {
  constexpr bool kLC = tModel::kLC;
  return {
      .constantsA = &data::kConstantsAV31x,
      .constantsB = data::kConstantsBV31x.data(),
      .calConfigConstants = tModel::kCalConfigConstants.data(),
      .constantsC = data::kConstantsC.data(),
      .rangeConstants = tModel::kRangeConstants.data(),
      .deviceInfo = info,
      .doubleConstants = doubleConstants,
      .constantsD = data::kConstantsDOthers.data(),
      .eepromAddressTable = tModel::kEepromAddressTable.data(),
      .doubleConstants2 = tModel::kDoubleConstants2.data(),
      .eepromLayout = tModel::kTables.eepromLayout.data(),
      .impedanceConstants = tModel::kImpedanceConstants.data(),
      .constantsL = data::kConstantsLV31x.data(),
      .primitiveClassNames = &data::v31a::kV31xPrimitiveClassNames,
      .constantsM = data::kConstantsMV31x.data(),
      .constantsG = data::kConstantsG.data(),
      .constantsH = data::kConstantsH.data(),
      .constantsI = data::kConstantsI.data(),
      .constantsJ = data::kConstantsJ.data(),
      .constantsK = data::kConstantsK.data(),
      .modeConstants = tModel::kTables.modeConstants.data(),
      .dimensions = tModel::kDimensions,
      .selfCalPlan = plan,
      .reservedWords = {data::kReservedWord, data::kReservedWord},
      .selfCalConfigCount = kSelfCalConfigCountV31x,
      .getRowIndex = &getRowIndex<tModel::kTables>,
      .getRowSettings = &getRowSettings<tModel::kTables>,
      .getSharedConstantPosition = &getSharedConstantPosition<tModel::kTables>,
      .getRowACIndex = &getRowACIndex<tModel::kACTable>,
      .getFrontEndWords = &getFrontEndWords<tModel::kWords, tModel::kPlaneWidth>,
      .getModeConstantPosition = &getModeConstantPosition<tModel::kTables>,
      .getConstantE = &getConstantE,
      .getConstantF = &getConstantF,
      .getLayoutPosition = &getLayoutPosition<tModel::kTables>,
      .getApertureLimits = &v31aSet::getApertureLimits<kLC>,
      .getResolutionCode = &v31xResolutionCode,
      .getSettleTime = tModel::getSettleTime,
      .prepareMeasurement = &noTransition,
      .getCalConfigSettings = &getCalConfigSettings<tModel::kTables>,
      .findCalConfigByName = &findCalConfigByName<tModel::kTables>,
      .getCalConfigName = &getCalConfigName<tModel::kTables>,
      .getRowNames = &getRowNames<tModel::kTables>,
      .getMRZNames = &getMRZNames<tModel::kTables, tModel::kDefaultRanges, tModel::kDefaultRangeModeLimit>,
      .getSelfCalTiming = &getSelfCalTiming<tModel::kSelfCalTiming>,
      .absoluteToDigits = &v31aSet::absoluteToDigits<kLC>,
      .absoluteToDigitsForMode = &v31aSet::absoluteToDigitsForMode<kLC>,
      .digitsToAbsolute = &v31aSet::digitsToAbsolute<kLC>,
      .digitsToAbsoluteForMode = &v31aSet::digitsToAbsoluteForMode<kLC>,
      .getRangeValue = tModel::getRangeValue,
      .getAutoRangeValue = &v31aSet::getAutoRangeValue<kLC>,
      .getNumberOfAverages = &v31aSet::getNumberOfAverages,
      .getADCCalibration = &v31aSet::getADCCalibration,
      .getAutoZero = &v31aSet::getAutoZero,
      .getDigitsCode = &v31aSet::getDigitsCode,
      .getRowFlagA = &noRowLCWord,
      .getDefaultLCModel = &noRowLCWord,
      .getRowValueC = &noRowLCValue,
      .getRowWordD = &noRowLCWord,
      .getRowWordE = &noRowLCWord,
      .usesCableCompensation = &noRowLCWord,
      .getRowWordF = &noRowLCWord,
      .getExtraTableA = &getExtraTable<tModel::kExtraTableA>,
      .getExtraTableB = &getExtraTable<tModel::kExtraTableB>,
      .getTimingInfo = timingInfo,
      .cableCompOpenCodes = {-1, -1, -1},
      .cableCompShortCodes = {-1, -1, -1},
  };
}

}  // namespace nQXDMMCAPS000::family
