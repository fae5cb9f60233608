/*
 * Assembles a complete tDMMCaps record from a traits type. makeV31xRecord reads tables, blocks and
 * functions through tModel, takes the addresses of the data and instantiates the slot templates on
 * the same objects, so data pointers and lookup functions of a record agree. A model derives its
 * traits from tV31xModel and redeclares the members that differ; the choice is made at compile
 * time, without virtual calls. The result is returned by value, which lets a caller change single
 * slots before storing it.
 */
#pragma once
// The V31x record as the V31A model builds it, from the traits of a model
// (below). The V31B and V31C records start from this one and replace only the
// slots their models answer differently.

#include "data/V31A.h"
#include "data/sharedBlocks.h"
#include "family/V31AFunctions.h"
#include "family/loadTime.h"
#include "family/tableSlots.h"
#include "family/v31xSlots.h"
#include "family/v31xTimeSettings.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

// The traits of a V31x model: its derived tables, self-calibration timing and
// own functions, which every model gives; its data blocks, default ranges,
// function set (kLC: the V31A set with the L/C modes) and time settings, which
// are the V31A's unless the model overrides them.
template <const auto& kModelTables, const auto& kModelACTable, const auto& kModelSelfCalTiming,
          tGetRangeValue kModelRangeValue, tGetSettleTime kModelSettleTime>
struct tV31xModel {
  // The template arguments are references to objects with static storage, so the record can keep
  // pointers into these tables.
  static constexpr const auto& kTables = kModelTables;
  static constexpr const auto& kACTable = kModelACTable;
  // A copy of the words, unlike the references around it, which gives getFrontEndWords a named
  // static array as its template argument. It is taken from kModelTables, so a model that
  // redeclares kTables has to redeclare this as well.
  static constexpr auto kWords = kModelTables.words;
  // Held by reference, so getSelfCalTiming returns what the table contains at the moment of the
  // call.
  static constexpr const auto& kSelfCalTiming = kModelSelfCalTiming;
  // This and getSettleTime are plain function pointers that go into the record as they are.
  static constexpr tGetRangeValue getRangeValue = kModelRangeValue;
  static constexpr tGetSettleTime getSettleTime = kModelSettleTime;

  // Belongs together with kDefaultRangeModeLimit: getMRZNames searches these lines only for modes
  // below the limit, so a model that replaces one should check the other.
  static constexpr const auto& kDefaultRanges = data::v31a::kDefaultRanges;
  static constexpr uint32_t kDefaultRangeModeLimit = data::v31a::kDefaultRangeModeLimit;
  static constexpr const auto& kExtraTableA = data::v31a::kExtraTableA;
  static constexpr const auto& kExtraTableB = data::v31a::kExtraTableB;
  static constexpr const auto& kCalConfigConstants = data::v31a::kCalConfigConstants;
  // Has to fit the indexes in kTables, as do kImpedanceConstants and kCalConfigConstants;
  // blocksAgree tests that for a family.
  static constexpr const auto& kRangeConstants = data::v31a::kRangeConstants;
  static constexpr const auto& kEepromAddressTable = data::v31a::kEepromAddressTable;
  static constexpr const auto& kDoubleConstants2 = data::v31a::kDoubleConstants2;
  static constexpr const auto& kImpedanceConstants = data::v31a::kImpedanceConstants;
  // Entry 1 is the last entry that getFrontEndWords answers. It must be smaller than the number of
  // words, or the static_assert in that template fails.
  static constexpr const auto& kDimensions = data::v31a::kDimensions;
  static constexpr bool kLC = false;
  // Does not follow kLC: a model that sets kLC to true still gets the settings for false unless it
  // redeclares this member too.
  static constexpr const tTimeSettings& kTimeSettings = v31aSet::kTimeSettings<false>;
};

// Stores the info, doubleConstants and plan pointers as given, so the objects behind them must
// live as long as the record.
template <class tModel>
constexpr tDMMCaps makeV31xRecord(tDMMCapsDeviceInfo* info, tDMMCapsDoubleConstants* doubleConstants,
                                  const tDMMCapsSelfCalPlan* plan, tGetTimingInfo timingInfo) {
  // Selects the variant of the digit conversions and of getAutoRangeValue only. The row L/C slots
  // get noRowLCWord or noRowLCValue and the cable codes -1 whatever its value, so a model with L/C
  // data has to fill those in the returned record.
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
      .getFrontEndWords = &getFrontEndWords<tModel::kWords, static_cast<uint32_t>(tModel::kDimensions[1])>,
      .getModeConstantPosition = &getModeConstantPosition<tModel::kTables>,
      .getConstantE = &getConstantE,
      .getConstantF = &getConstantF,
      .getLayoutPosition = &getLayoutPosition<tModel::kTables>,
      .getApertureLimits = &getApertureLimits<tModel::kTimeSettings>,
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
      .getADCCalibration = &v31aSet::getADCCalibration<v31aSet::kUncalibratedModes>,
      .getAutoZero = &v31aSet::getAutoZero<8, 12>,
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
