// The V31x attribute set against the expectation files in expected/ (their
// format is described in expectationFile.h): every row, every callback
// beside the rows, the apply order, the invalidations, the reset list, the
// self-test routines and every stored range table of every model after the
// whole installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "attributeSetChecks.h"
#include "callback/callbacks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "expectationFile.h"
#include "qxdmm20/attributeSet.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/rangeTables.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxmrl/testing.h"
#include "v31xCallbackNames.h"

namespace {

using nQXDMM220::kV31xAttributeSet;
using namespace attributesetchecks;

// The files are read on the first call and kept for the whole run, so the tests share one parsed
// copy and the references they hand out stay valid.
const std::vector<expectation::tFile>& expectedFiles() {
  static const std::vector<expectation::tFile> files = expectation::readAll(QX_EXPECTED_DIR);
  return files;
}

// Runs `check` once per expectation file.
template <class Check>
void forEachFile(Check check) {
  for (const expectation::tFile& file : expectedFiles()) {
    // An ASSERT inside the check returns from the check alone, so the loop goes on with the next
    // file; the trace tells which file a failure belongs to.
    SCOPED_TRACE(file.name);
    check(file);
  }
}

// An id without a row becomes text with its number instead of a failure here, so the mismatch
// shows up in the caller's comparison. The simulate attribute is named by hand for the case that
// no row carries it.
std::string nameOfId(ViAttr id) {
  for (const nQXDMM220::tAttributeRow& row : kV31xAttributeSet.rows) {
    if (row.id == id) return row.name;
  }
  if (id == IVI_ATTR_SIMULATE) return "IVI_ATTR_SIMULATE";
  return "unknown id " + std::to_string(id);
}

void checkRows(const expectation::tFile& expected) {
  const auto& rows = expected.rows;
  // The sizes must agree before the loop indexes both lists with one counter. The comparison goes
  // by position, so a row that moved fails even when its content is unchanged.
  ASSERT_EQ(kV31xAttributeSet.rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const nQXDMM220::tAttributeRow& row = kV31xAttributeSet.rows[i];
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
    EXPECT_EQ(row.onlyFamily == nQXDMM220::kFamilyV31C ? "V31C" : "", want.only);
    // The line above maps a family other than V31C to the empty text, just like 0, so a row
    // limited to some third family would pass there; this check catches it.
    EXPECT_TRUE(row.onlyFamily == 0 || row.onlyFamily == nQXDMM220::kFamilyV31C);
  }
}

TEST(WholeTable, RowsAreTheExpectedRowsInCreationOrder) { forEachFile(checkRows); }

TEST(WholeTable, ThePublicHeaderDefinesTheAttributesACallerReaches) {
  const std::map<std::string, int32_t> published = expectation::publicAttributeIds(QX_PUBLIC_ATTRIBUTES_HEADER);
  forEachFile([&](const expectation::tFile& file) { checkPublicAttributes(file.rows, published); });
}

// (attribute, kind, function) of every callback a model gets besides the
// rows; the callbacks of a row that only the V31C adds go with that row.
std::multiset<std::string> installedCallbacks(size_t model) {
  // A multiset ignores the order of installation but counts duplicates, so a callback installed
  // twice does not match an expectation that names it once.
  std::multiset<std::string> out;
  auto add = [&](const nQXDMM220::tCallbackInstall& c) {
    // The text is the comparison key: attribute, kind and function with one space between them,
    // built the same way from the expectation in checkCallbacks. Change both together.
    out.insert(nameOfId(c.attribute) + " " + kindName(c.kind()) + " " + callbackName(c.address()));
  };
  out.insert(std::string("IVI_ATTR_SIMULATE check ") + callbackName(addressOf(kV31xAttributeSet.simulateCheck)));
  for (const nQXDMM220::tCallbackInstall& c : kV31xAttributeSet.callbacks) {
    const nQXDMM220::tAttributeRow* row = nQXDMM220::findRow(kV31xAttributeSet, c.attribute);
    // An attribute without a row, or with a row for every family, gets its callback on each model.
    // Where the row has a family of its own, the callback counts for the V31C only.
    const bool added = row == nullptr || row->onlyFamily == 0 || expectation::kModels[model] == "V31C";
    if (added) add(c);
  }
  // The same index selects the name in kModels and the steps in kV31xModelTables, so both lists
  // must keep the same model order.
  for (const nQXDMM220::tTableStep& s : nQXDMM220::kV31xModelTables[model].steps) {
    if (s.action == nQXDMM220::tTableStep::tAction::kCallback) add(s.callback);
  }
  for (const nQXDMM220::tTableStep& s : nQXDMM220::kV31xCommonTables) {
    if (s.action == nQXDMM220::tTableStep::tAction::kCallback) add(s.callback);
  }
  return out;
}

void checkCallbacks(const expectation::tFile& expected) {
  for (size_t m = 0; m < expectation::kModels.size(); ++m) {
    const std::string& model = expectation::kModels[m];
    std::multiset<std::string> want;
    for (const expectation::tCallback& c : expected.callbacks) {
      if (std::find(c.models.begin(), c.models.end(), model) == c.models.end()) continue;
      want.insert(c.attribute + " " + c.kind + " " + c.function);
    }
    EXPECT_EQ(installedCallbacks(m), want) << model;
  }
}

TEST(WholeTable, CallbacksBesidesTheRowsAreTheExpectedOnesPerModel) { forEachFile(checkCallbacks); }

void checkOrders(const expectation::tFile& expected) {
  std::vector<std::string> applyOrder;
  // Ids are compared as names in a vector, so order counts here, and a mismatch prints readable
  // attributes instead of numbers.
  for (ViAttr id : kV31xAttributeSet.applyOrder) applyOrder.push_back(nameOfId(id));
  EXPECT_EQ(applyOrder, expected.applyOrder);

  std::vector<std::pair<std::string, std::string>> invalidations;
  for (const nQXDMM220::tInvalidation& i : kV31xAttributeSet.invalidations) {
    invalidations.emplace_back(nameOfId(i.attribute), nameOfId(i.invalidated));
  }
  EXPECT_EQ(invalidations, expected.invalidations);

  std::vector<std::string> resetList;
  for (ViAttr id : nQXDMM220::kV31xResetList) resetList.push_back(nameOfId(id));
  EXPECT_EQ(resetList, expected.resetList);
}

TEST(WholeTable, ApplyOrderInvalidationsAndResetListAreTheExpectedOnes) { forEachFile(checkOrders); }

void checkSelfTests(const expectation::tFile& expected) {
  for (size_t m = 0; m < expectation::kModels.size(); ++m) {
    const std::string& model = expectation::kModels[m];
    // A model the file does not mention must stop the check here, because at() on the next line
    // would throw.
    ASSERT_EQ(expected.selfTestIndex.count(model), 1u) << model;
    EXPECT_EQ(nQXDMM220::kV31xModelTables[m].selfTestIndex, expected.selfTestIndex.at(model)) << model;
  }
}

TEST(WholeTable, SelfTestRoutinesAreTheExpectedOnes) { forEachFile(checkSelfTests); }

// The table each attribute holds once a model's installation is complete.
std::map<std::string, const IviRangeTable*> installedTables(size_t model) {
  std::map<std::string, const IviRangeTable*> out;
  auto run = [&](std::span<const nQXDMM220::tTableStep> steps) {
    for (const nQXDMM220::tTableStep& s : steps) {
      // A later step overwrites an earlier one for the same attribute, so the map ends with the
      // last table installed. A step without a table is kept as a null entry.
      if (s.action != nQXDMM220::tTableStep::tAction::kCallback) out[nameOfId(s.attribute)] = s.table;
    }
  };
  run(nQXDMM220::kV31xModelTables[model].steps);
  // The common steps run after the model's own, so a common table replaces a model table for the
  // same attribute. Swapping the two calls would change the result.
  run(nQXDMM220::kV31xCommonTables);
  return out;
}

void checkTables(const expectation::tFile& expected) {
  for (size_t m = 0; m < expectation::kModels.size(); ++m) {
    const std::string& model = expectation::kModels[m];
    const std::map<std::string, const IviRangeTable*> installed = installedTables(m);
    std::set<std::string> seen;
    for (const auto& [attribute, perModel] : expected.tables) {
      auto want = perModel.find(model);
      // An attribute with no expectation for this model is not marked as seen, so the second loop
      // then demands that the model holds no table for it.
      if (want == perModel.end()) continue;
      seen.insert(attribute);
      SCOPED_TRACE(model + " " + attribute + " (expectation line " + std::to_string(want->second.line) + ")");
      auto got = installed.find(attribute);
      // A missing entry and an entry with a null table both reach the comparison as null, so an
      // expectation can ask for the absence of a table.
      expectTable(got != installed.end() ? got->second : nullptr, want->second);
    }
    for (const auto& [attribute, table] : installed) {
      EXPECT_TRUE(seen.count(attribute) != 0 || table == nullptr)
          << model << " installs a table for " << attribute << " that no expectation names";
    }
  }
}

TEST(WholeTable, EveryModelHoldsTheExpectedTables) { forEachFile(checkTables); }

// ---- Through the engine: every stored table of every model, at its bounds.

// Attributes whose own check or coerce callback decides, and those that hold
// the address of a table rather than a table.
bool sweptThroughItsTable(const std::string& attribute, const std::string& model) {
  static const std::set<std::string> excluded = {
      "QXDMM_ATTR_FUNCTION",        "QXDMM_ATTR_FREQ_VOLTAGE_RANGE", "QXDMM_ATTR_WAVEFORM_RATE",
      "QXDMM_ATTR_INPUT_RESISTANCE", "QXDMM_ATTR_FUNCTION_WAVEFORM", "QXDMM_ATTR_FUNCTION_SCALER"};
  if (excluded.count(attribute) != 0) return false;
  return !(model == "V31B" && attribute == "QXDMM_ATTR_RESOLUTION_DIGITS");
}

void checkTablesThroughTheEngine(const expectation::tFile& expected) {
  for (size_t m = 0; m < expectation::kModels.size(); ++m) {
    const std::string& model = expectation::kModels[m];
    SCOPED_TRACE(model);
    qxmrl_test::reset();
    // The session's product number comes from another model list than the name in the trace; index
    // m must mean the same model in both.
    qxtest::tDriverSession session(qxtest::kV31xModels[m].productNumber);
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
    for (const auto& [attribute, perModel] : expected.tables) {
      auto table = perModel.find(model);
      if (table == perModel.end() || table->second.kind == "none" || !sweptThroughItsTable(attribute, model)) continue;
      SCOPED_TRACE(attribute);
      auto row = std::find_if(expected.rows.begin(), expected.rows.end(),
                              [&](const expectation::tRow& r) { return r.name == attribute; });
      // The iterator is dereferenced just below, so a table for an attribute without a row has to
      // end the check here.
      ASSERT_NE(row, expected.rows.end());
      // The id and the type come from the expectation rows, not from the attribute set, so the
      // sweep does not depend on the data it tests.
      sweepTable(session.vi(), row->id, row->type == "Int32", table->second);
    }
    EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
  }
}

TEST(WholeTable, EveryStoredTableHoldsAtItsBoundsThroughTheEngine) { forEachFile(checkTablesThroughTheEngine); }

}  // namespace
