// The V22A attribute set against the expectation file in expected/ (format:
// tests/support/expectationFile.h): every row, the callbacks beside the rows
// in their order, the apply order, the invalidations and every stored range
// table of every record; then the set as a session of each record holds it,
// its tables swept at their bounds through the engine, and the identity
// texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "attributeSetChecks.h"
#include "callbackNames.h"
#include "driverCommon/commonRangeTables.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/tAttributeStateTable.h"
#include "expectationFile.h"
#include "gel/familySeam.h"
#include "qxdmm25/attributeSet.h"
#include "qxdmm25/rangeTables.h"
#include "qxdmm25/v22aCallbacks.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

using namespace attributesetchecks;
using nQXDMM220::kV22AAttributeSet;

// Compares the V22A attribute set with a parsed expectation file, first as static data and then as
// live sessions hold it. The WholeTable tests translate ids and callback addresses into names, so
// that mismatches read like the file, and compare rows, callbacks, apply order, invalidations and
// range tables. The V22ASet tests run once per driver model, open a session and query the same
// facts through the IVI engine. Both groups rely on installedTables, which replays the table steps
// in installation order to find the table each attribute ends up with.
std::string callbackName(ViAddr address) {
  using namespace nQXDMM220;
  using callbacknames::addressOf;
  // Callbacks are known only by address in the set, so a newly used callback needs a pair here
  // before its row can match the name in the expectation file.
  return callbacknames::nameOf(address, {
                                            {"functionWriteCallback", addressOf(functionWriteCallback)},
                                            {"operationModeWriteCallback", addressOf(operationModeWriteCallback)},
                                            {"operationModeCheckCallback", addressOf(operationModeCheckCallback)},
                                            {"lackedValueCheckCallback", addressOf(lackedValueCheckCallback)},
                                            {"autoRangeValueReadCallback", addressOf(autoRangeValueReadCallback)},
                                            {"inputResistanceReadCallback", addressOf(inputResistanceReadCallback)},
                                            {"inputResistanceCheckCallback", addressOf(inputResistanceCheckCallback)},
                                            {"apertureTimeWriteCallback", addressOf(apertureTimeWriteCallback)},
                                            {"apertureTimeCheckCallback", addressOf(apertureTimeCheckCallback)},
                                            {"timeAttributeReadCallback", addressOf(timeAttributeReadCallback)},
                                            {"digitalPotWriteCallback", addressOf(digitalPotWriteCallback)},
                                        });
}

const expectation::tFile& expected() {
  // Read once and kept for the whole run, so the references that the tests take into it stay
  // valid.
  static const std::vector<expectation::tFile> files = expectation::readAll(QX_EXPECTED_DIR, expectation::kV22AModels);
  // The models share a single expectation file; tables that differ between them are keyed by model
  // name inside it.
  EXPECT_EQ(files.size(), 1u);
  return files.front();
}

std::string nameOfId(ViAttr id) {
  // Handled apart because the set attaches a check to this attribute, while the search below
  // covers only the set's own rows.
  if (id == IVI_ATTR_SIMULATE) return "IVI_ATTR_SIMULATE";
  const nQXDMM220::tAttributeRow* row = findRow(kV22AAttributeSet, id);
  // An id without a row keeps its number in the text, so a failed comparison shows which one it
  // was.
  return row != nullptr ? row->name : "unknown id " + std::to_string(id);
}

// PXI and PXI Express records both count, and both receive the extra PXI table steps in
// installedTables.
bool onPxi(size_t model) {
  const uint32_t bus = nQXDMMCAPS000::findDMMCaps(qxtest::kV22AModels[model].productNumber)->deviceInfo->busKind;
  return bus == nQXDMMCAPS000::kBusPXI || bus == nQXDMMCAPS000::kBusPXIExpress;
}

TEST(WholeTable, RowsAreTheExpectedRowsInCreationOrder) {
  const auto& rows = expected().rows;
  // Must stop the test on a difference, as the loop indexes both lists with the same i.
  ASSERT_EQ(kV22AAttributeSet.rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const nQXDMM220::tAttributeRow& row = kV22AAttributeSet.rows[i];
    const expectation::tRow& want = rows[i];
    SCOPED_TRACE("row " + want.label + " (expectation line " + std::to_string(want.line) + ")");
    EXPECT_EQ(row.name, want.name);
    EXPECT_EQ(row.id, want.id);
    EXPECT_EQ(typeName(row.type), want.type);
    EXPECT_EQ(heldName(row.held), want.held);
    expectDefault(row, want.defaultValue);
    EXPECT_EQ(row.flags, want.flags);
    EXPECT_EQ(readCallbackName(row, callbackName), want.read);
    EXPECT_EQ(writeCallbackName(row, callbackName), want.write);
    EXPECT_EQ(row.precision, want.precision);
    // The expectation file is not consulted for this field; it has to be 0 in every row of the
    // set.
    EXPECT_EQ(row.onlyFamily, 0u);
  }
}

TEST(WholeTable, ThePublicHeaderDefinesTheAttributesACallerReaches) {
  checkPublicAttributes(expected().rows, expectation::publicAttributeIds(QX_PUBLIC_ATTRIBUTES_HEADER));
}

// In installation order: the simulate check before the rows, the others
// right after their attributes.
TEST(WholeTable, CallbacksBesidesTheRowsApplyOrderAndInvalidations) {
  // The simulate check is a separate field of the set rather than an entry of its callback list,
  // so it is put in front by hand to give the full installation order.
  std::vector<std::string> callbacks = {"IVI_ATTR_SIMULATE check " +
                                        callbackName(callbacknames::addressOf(kV22AAttributeSet.simulateCheck))};
  for (const nQXDMM220::tCallbackInstall& c : kV22AAttributeSet.callbacks) {
    callbacks.push_back(nameOfId(c.attribute) + " " + kindName(c.kind()) + " " + callbackName(c.address()));
  }
  // A callback installed by a table step would escape the list built above, so the comparison is
  // complete only if no step installs one. The first element is converted explicitly because the
  // braced list needs a single type.
  for (auto steps : {std::span<const nQXDMM220::tTableStep>(nQXDMM220::kCommonRangeTableSteps),
                     nQXDMM220::kV22ATableSteps, nQXDMM220::kV22APxiTableSteps}) {
    for (const nQXDMM220::tTableStep& s : steps) {
      EXPECT_NE(s.action, nQXDMM220::tTableStep::tAction::kCallback) << "no table step installs a callback";
    }
  }
  std::vector<std::string> want;
  for (const expectation::tCallback& c : expected().callbacks) {
    want.push_back(c.attribute + " " + c.kind + " " + c.function);
  }
  // Comparing whole vectors makes order and duplicates count, not just membership.
  EXPECT_EQ(callbacks, want);

  std::vector<std::string> applyOrder;
  for (ViAttr id : kV22AAttributeSet.applyOrder) applyOrder.push_back(nameOfId(id));
  EXPECT_EQ(applyOrder, expected().applyOrder);
  // The position at which the apply order is registered is part of the set too: right after this
  // attribute.
  EXPECT_EQ(kV22AAttributeSet.applyOrderAfter, QXDMM_ATTR_TEMP_THERMISTOR_C);

  // Kept as a list of pairs because one attribute can invalidate several others and the order of
  // registration is compared as well.
  std::vector<std::pair<std::string, std::string>> invalidations;
  for (const nQXDMM220::tInvalidation& i : kV22AAttributeSet.invalidations) {
    invalidations.emplace_back(nameOfId(i.attribute), nameOfId(i.invalidated));
  }
  EXPECT_EQ(invalidations, expected().invalidations);
  EXPECT_EQ(kV22AAttributeSet.invalidationsAfter, kV22AAttributeSet.rows.back().id) << "after the last row";
}

// The table each attribute holds once a record's installation is complete.
std::map<std::string, const IviRangeTable*> installedTables(size_t model) {
  // Keyed by attribute, so a later step for the same attribute replaces the table of an earlier
  // one, as the last installation would.
  std::map<std::string, const IviRangeTable*> out;
  auto run = [&](std::span<const nQXDMM220::tTableStep> steps) {
    for (const nQXDMM220::tTableStep& s : steps) out[nameOfId(s.attribute)] = s.table;
  };
  // The order decides the result: common tables first, then the V22A's, then the PXI ones, each
  // able to override those before it.
  run(nQXDMM220::kCommonRangeTableSteps);
  run(nQXDMM220::kV22ATableSteps);
  if (onPxi(model)) run(nQXDMM220::kV22APxiTableSteps);
  return out;
}

TEST(WholeTable, EveryRecordHoldsTheExpectedTables) {
  // The index m selects a name here and a driver model inside installedTables, so both model lists
  // must keep the same order.
  for (size_t m = 0; m < expectation::kV22AModels.size(); ++m) {
    const std::string& model = expectation::kV22AModels[m];
    const std::map<std::string, const IviRangeTable*> installed = installedTables(m);
    std::set<std::string> seen;
    for (const auto& [attribute, perModel] : expected().tables) {
      auto want = perModel.find(model);
      // The file may name an attribute's table for some models only; without an entry nothing is
      // compared here, and the loop further down catches a table installed nevertheless.
      if (want == perModel.end()) continue;
      seen.insert(attribute);
      SCOPED_TRACE(model + " " + attribute + " (expectation line " + std::to_string(want->second.line) + ")");
      auto got = installed.find(attribute);
      // An attribute that no step touches is compared as a null table.
      expectTable(got != installed.end() ? got->second : nullptr, want->second);
    }
    // The reverse direction: a table that was installed but is not named in the file fails, while
    // a step that stores a null table may go unnamed.
    for (const auto& [attribute, table] : installed) {
      EXPECT_TRUE(seen.count(attribute) != 0 || table == nullptr)
          << model << " installs a table for " << attribute << " that no expectation names";
    }
  }
}

// The aperture table is built at compile time from constants the records
// hold as well.
TEST(WholeTable, TheApertureConstantsAreTheRecords) {
  // The constants exist twice, once for building the table at compile time and once in each
  // record. Changing only one copy makes this test fail.
  const nQXDMM220::v22a::tApertureConstants& k = nQXDMM220::v22a::kApertureConstants;
  for (const qxtest::tDriverModel& model : qxtest::kV22AModels) {
    SCOPED_TRACE(model.name);
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(model.productNumber);
    ASSERT_NE(caps, nullptr);
    using namespace nQXDMMCAPS000::apertureConstantPosition;
    const double* family = caps->deviceInfo->familyConstants;
    EXPECT_EQ(family[kShortAperture], k.t1);
    EXPECT_EQ(family[kToleranceFactor], k.k);
    EXPECT_EQ(family[kLongApertureUnit], k.u);
    EXPECT_EQ(family[kMediumAperture], k.t2);
    // The longest aperture comes from the record's timing constants, not from the family constants
    // that hold the other four.
    EXPECT_EQ(caps->doubleConstants2[nQXDMMCAPS000::timingPosition::kLongestAperture], k.longest);
  }
}

// ---- A session of each record.

class V22ASet : public V22ATest, public ::testing::WithParamInterface<size_t> {
 protected:
  // The test parameter is an index into the driver models, which also lets it be passed to
  // installedTables.
  const qxtest::tDriverModel& model() const { return qxtest::kV22AModels[GetParam()]; }
};

// The board-revision byte: the external-calibration area's revision field.
uint32_t boardRevisionAddress(nQXDMM220::tQXGEL& engine, const nQXDMMCAPS000::tDMMCaps& caps,
                              nQXMDBG100::tStatus2& status) {
  using nQXDMMCAPS000::layoutPosition::kBoardRevisionField;
  using nQXDMMCAPS000::layoutPosition::kExtCalArea;
  // The address can only be calculated while the EEPROM is reserved.
  engine.reserveEEPROM(status);
  const uint32_t address =
      engine.calculateEEPROMAddr(caps.eepromLayout[kExtCalArea], caps.eepromLayout[kBoardRevisionField], 0, 0, 0,
                                 status);
  // The release gets a status of its own so that the caller sees the result of the address
  // calculation, where kEEPROMFieldNotSupported is an ordinary answer for a record without this
  // field.
  nQXMDBG100::tStatus2 released;
  engine.releaseEEPROM(released);
  return address;
}

TEST_P(V22ASet, ASessionHoldsEveryRowAndTableAndNothingTheV31xAlone) {
  // Stops after the device creation, because the revision byte must be in the EEPROM before
  // addAttributes runs.
  tV22ASession session(model(), false);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(model().productNumber);
  nQXMDBG100::tStatus2 status;
  const uint32_t revision = boardRevisionAddress(session.engine(), *caps, status);
  // A record without the field must still produce a revision text, "rev unknown". With the field,
  // the seeded byte 'B' must appear as "rev B".
  if (status.code == nQXDMM220::kEEPROMFieldNotSupported) {
    ASSERT_EQ(nQXDMM220::addAttributes(vi), VI_SUCCESS);
    EXPECT_EQ(getString(vi, IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION), "rev unknown");
  } else {
    ASSERT_EQ(status.code, 0);
    ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), revision, {'B'}));
    ASSERT_EQ(nQXDMM220::addAttributes(vi), VI_SUCCESS);
    EXPECT_EQ(getString(vi, IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION), "rev B");
  }
  EXPECT_EQ(getString(vi, IVI_ATTR_INSTRUMENT_MODEL), caps->deviceInfo->productName);
  EXPECT_EQ(getString(vi, QXDMM_ATTR_ID_QUERY_RESPONSE), caps->deviceInfo->productName);
  EXPECT_EQ(getString(vi, IVI_ATTR_INSTRUMENT_MANUFACTURER), "Quorvex");
  EXPECT_EQ(getString(vi, IVI_ATTR_GROUP_CAPABILITIES),
            "IviDmmBase,IviDmmACMeasurement,IviDmmMultiPoint,IviDmmTriggerSlope,IviDmmSoftwareTrigger,"
            "IviDmmDeviceInfo,IviDmmAutoRangeValue,IviDmmAutoZero,IviDmmPowerLineFrequency");
  EXPECT_EQ(getInt32(vi, IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION), 22);
  EXPECT_EQ(getInt32(vi, IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION), 5);

  // Every row, with the object layer's flags on the rows it holds.
  for (const expectation::tRow& row : expected().rows) {
    SCOPED_TRACE(row.name);
    ViInt32 flags = 0;
    ASSERT_EQ(Ivi_GetAttributeFlags(vi, row.id, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, row.flags | (row.held == "direct" ? 0 : 0x4020));
    ViChar name[128] = {};
    ASSERT_EQ(Ivi_GetAttributeName(vi, row.id, sizeof name, name), VI_SUCCESS);
    EXPECT_EQ(name, row.name);
  }
  // The V31x's alone are unknown.
  for (ViAttr id : {QXDMM_ATTR_LATENCY, QXDMM_ATTR_WAVEFORM_RATE, QXDMM_ATTR_ENABLE_TRIGGER_LATCHING,
                    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY, QXDMM_ATTR_CABLE_COMP_TYPE}) {
    ViInt32 value = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), IVI_ERROR_INVALID_ATTRIBUTE) << id;
  }

  // The stored tables, and the address of the function table.
  for (const auto& [name, table] : installedTables(GetParam())) {
    // The installed tables are keyed by name, but the engine is asked by id, so the expected row
    // supplies the id and the type.
    const expectation::tRow* row = nullptr;
    for (const expectation::tRow& r : expected().rows) {
      if (r.name == name) row = &r;
    }
    ASSERT_NE(row, nullptr) << name;
    // An attribute of this type holds the table's address as its value instead of using the table
    // as its range, so it is read as an ordinary attribute.
    if (row->type == "Addr") {
      ViAddr address = nullptr;
      ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", row->id, 0, &address), VI_SUCCESS);
      EXPECT_EQ(address, table) << name;
      continue;
    }
    IviRangeTablePtr stored = nullptr;
    ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, row->id, &stored), VI_SUCCESS) << name;
    // Compares pointers: the session must refer to the very table of the installation step, not to
    // one with equal contents.
    EXPECT_EQ(stored, table) << name;
  }

  // The invalidations, per attribute in registration order.
  std::map<ViAttr, std::vector<ViAttr>> wanted;
  // Appending while walking the set keeps the registration order within each attribute, which is
  // the order the engine's list is compared in.
  for (const nQXDMM220::tInvalidation& i : kV22AAttributeSet.invalidations) wanted[i.attribute].push_back(i.invalidated);
  for (const auto& [id, list] : wanted) {
    ViInt32 count = 0;
    ViAttr* invalidated = nullptr;
    ASSERT_EQ(Ivi_GetInvalidationList(vi, id, &count, &invalidated), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViAttr>(invalidated, invalidated + count), list) << id;
    // The engine allocates the list for the caller, so it is given back once its contents have
    // been compared.
    Ivi_DisposeInvalidationList(invalidated);
  }

  // The ordered ids: the eleven of the apply order, then the others ascending.
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  ASSERT_EQ(session.session().table()->collectAttributeIds(ids), VI_SUCCESS);
  std::vector<ViInt32> want(kV22AAttributeSet.applyOrder.begin(), kV22AAttributeSet.applyOrder.end());
  std::vector<ViInt32> rest;
  for (const nQXDMM220::tAttributeRow& row : kV22AAttributeSet.rows) {
    const bool inApplyOrder = std::count(want.begin(), want.end(), row.id) != 0;
    // Rows held directly are left out, since the object layer's table does not list them. Those
    // already in the apply order are skipped so that no id appears twice.
    if (row.held != nQXDMM220::tHeld::kDirect && !inApplyOrder) rest.push_back(row.id);
  }
  std::sort(rest.begin(), rest.end());
  want.insert(want.end(), rest.begin(), rest.end());
  // Ends the test on a size difference before the loop indexes both lists.
  ASSERT_EQ(ids.size(), want.size());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], want[i]) << i;
}

// Attributes whose own check or coerce callback decides (the operation
// mode's refuses the waveform mode of the common table: Callbacks tests it),
// and the one that holds the address of a table.
bool sweptThroughItsTable(const std::string& attribute) {
  static const std::set<std::string> excluded = {"QXDMM_ATTR_FUNCTION", "QXDMM_ATTR_INPUT_RESISTANCE",
                                                 "QXDMM_ATTR_FUNCTION_SCALAR", "QXDMM_ATTR_OPERATION_MODE"};
  return excluded.count(attribute) == 0;
}

TEST_P(V22ASet, EveryStoredTableHoldsAtItsBoundsThroughTheEngine) {
  tV22ASession session(model());
  ASSERT_TRUE(session.ready());
  const std::string name = model().name;
  for (const auto& [attribute, perModel] : expected().tables) {
    auto table = perModel.find(name);
    // Leaves out attributes with no table for this model, those whose table is of kind "none", and
    // those whose outcome is not decided by the table.
    if (table == perModel.end() || table->second.kind == "none" || !sweptThroughItsTable(attribute)) continue;
    SCOPED_TRACE(attribute);
    auto row = std::find_if(expected().rows.begin(), expected().rows.end(),
                            [&](const expectation::tRow& r) { return r.name == attribute; });
    ASSERT_NE(row, expected().rows.end());
    // Tells the sweep whether the attribute is an Int32, since the bounds are then set as integers
    // instead of reals.
    sweepTable(session.vi(), row->id, row->type == "Int32", table->second);
  }
}

// The upper bound is exclusive, giving the indices 0 to 3; another driver model would need a
// larger bound to be tested.
INSTANTIATE_TEST_SUITE_P(Records, V22ASet, ::testing::Range<size_t>(0, 4),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = qxtest::kV22AModels[info.param].name;
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so hyphens are dropped: "PXI-V22A" becomes "PXIV22A".
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// A product number without a record adds nothing; the V22A set is what a
// creation adds for the V22A records only.
TEST_F(V22ATest, AnUnknownProductAddsNothing) {
  // Created without attributes, so that the addAttributes call below is the first for this session
  // and anything present afterwards would come from it.
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPciV22A], false);
  ASSERT_TRUE(session.ready());
  // Replaces the product number in the session after the device exists, so creation succeeds and
  // only the record lookup fails.
  ASSERT_EQ(Ivi_SetAttributeViInt32(session.vi(), "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, 0x2DE0), VI_SUCCESS);
  EXPECT_EQ(nQXDMM220::addAttributes(session.vi()), nQXDMM220::kDeviceNotFound);
  ViInt32 type = 0;
  // An attribute that a successful addAttributes call provides stands for the whole set here:
  // asking for its type must fail because it was never created.
  EXPECT_EQ(Ivi_GetAttributeType(session.vi(), QXDMM_ATTR_ID_QUERY_RESPONSE, &type), IVI_ERROR_INVALID_ATTRIBUTE);
}

}  // namespace
}  // namespace v22atest
