/*
 * Checks the calibration interfaces from two sides: as registered classes and as bases of a
 * working object. The first test looks the interfaces up by name and expects each to refuse
 * instantiation. The second builds a tFixedManager, reaches its interfaces through the dynamic
 * cast of the common tObject base, and compares the answers with the fixed values coded in the
 * class. One status object runs through all those calls, so the call that sets an error comes
 * last.
 */
#include <gtest/gtest.h>

#include "qxcal/iCalibrationManager.h"
#include "qxcal/iCalibrationManagerBroker.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxorb/tClass.h"

namespace {

using nQXCAL100::iCalibrationManager;
using nQXCAL100::iCalibrationTemperature;
using nQXMDBG100::tStatus2;
using nQXORB100::tClassID;

// Every operation of both interfaces, answering fixed values.
class tFixedManager final : public iCalibrationManager, public iCalibrationTemperature {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tFixedManager* object, tClassID id) {
    // A class id finds an interface just when that interface is listed here; an id outside the
    // list gives null, as the broker's does in the second test.
    return nQXORB100::castChain<tFixedManager, iCalibrationManager, iCalibrationTemperature>(object, id);
  }
  void* ___CPPKRLDynamicCast(tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(tClassID id) const override {
    // The const is dropped so that both overloads share one cast; it returns at once with the
    // const void* result.
    return ___CPPKRLCast(const_cast<tFixedManager*>(this), id);
  }
  // This conversion compiles only while the class holds a single tObject base subobject.
  nQXORB100::tObject* ___ORBGetTObject() override { return this; }

  void initializeExternalCalibration(const nQXORB100::tWString&, uint32_t& session, tStatus2&) override { session = 1; }
  void closeExternalCalibration(nQXCAL100::tEndCalAction action, uint32_t& result, tStatus2&) override {
    // Hands the action back as the result, so the caller can see that its argument arrived:
    // kEndCalActionCancel comes out as 1.
    result = static_cast<uint32_t>(action);
  }
  nQXCAL100::tAbsoluteTime getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea area, tStatus2&) const override {
    // The answer depends on the area, so a mixed-up argument shows: self gives 100 seconds, any
    // other area 200.
    return {0, area == nQXCAL100::kCalibrationAreaSelf ? 100 : 200};
  }
  double getLastCalibrationTemperature(nQXCAL100::tCalibrationArea, tStatus2&) const override { return 23.5; }
  void changeExtCalPassword(const nQXORB100::tWString&, const nQXORB100::tWString&, tStatus2& status) override {
    status.setCode(-200445, "test", "file", 1);
  }
  nQXORB100::tWString getUserDefinedInfo(tStatus2&) const override {
    nQXORB100::tWString text;
    // The length counts the five characters of the text without its terminator.
    text.assign(L"lab 4", 5);
    return text;
  }
  void setUserDefinedInfo(const nQXORB100::tWString&, tStatus2&) override {}
  uint32_t getUserDefinedInfoMaxSize(tStatus2&) override { return 32; }
  uint32_t isSelfCalibrationSupported(tStatus2&) const override { return 1; }
  void selfCalibrate(tStatus2&) override {}
  uint32_t getRecommendedExternalCalibrationInterval(tStatus2&) const override { return 24; }
  void restoreLastExternalCalibrationConstants(tStatus2&) override {}
  double getCalibrationTemperature(tStatus2&) const override { return 31.0; }
};

void* tFixedManager::___classID = nullptr;

TEST(CalibrationInterfaces, AreRegisteredAsAbstract) {
  for (const char* name : {"nQXCAL100::iCalibrationManager", "nQXCAL100::iCalibrationManagerBroker",
                           "nQXCAL100::iCalibrationTemperature"}) {
    // Starts at 0 for each name, so the kAbstractClass left by one pass cannot reach the next
    // lookup.
    int32_t status = 0;
    nQXORB100::tClass cls = nQXORB100::tClass::forName(name, status);
    ASSERT_EQ(status, 0) << name;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
  }
  int32_t status = 0;
  EXPECT_TRUE(nQXORB100::tClass::forName("nQXCAL100::iCalibrationTemperature", status) ==
              iCalibrationTemperature::staticGetClass(status));
}

TEST(CalibrationInterfaces, AnImplementationAnswersThroughEachInterface) {
  auto* manager = new tFixedManager();
  nQXORB100::tObject* object = manager;
  // The cast returns void*, so the type named in static_cast must be the one whose id is passed;
  // with several bases, another type could read the wrong subobject.
  auto* temperature =
      static_cast<iCalibrationTemperature*>(object->___CPPKRLDynamicCast(&iCalibrationTemperature::___classID));
  auto* calibration = static_cast<iCalibrationManager*>(object->___CPPKRLDynamicCast(&iCalibrationManager::___classID));
  ASSERT_NE(temperature, nullptr);
  ASSERT_NE(calibration, nullptr);
  EXPECT_EQ(object->___CPPKRLDynamicCast(&nQXCAL100::iCalibrationManagerBroker::___classID), nullptr);

  tStatus2 status;
  EXPECT_EQ(temperature->getCalibrationTemperature(status), 31.0);
  EXPECT_EQ(calibration->getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status).seconds, 100);
  EXPECT_EQ(calibration->getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaExternal, status).seconds, 200);
  // The areas travel as the calibration protocol's int32: 0 is the
  // self-calibration section, 1 the external one.
  static_assert(nQXCAL100::kCalibrationAreaSelf == 0 && nQXCAL100::kCalibrationAreaExternal == 1);
  // Starts at 9 so that the expected 1 must have been written by the call.
  uint32_t out = 9;
  calibration->closeExternalCalibration(nQXCAL100::kEndCalActionCancel, out, status);
  EXPECT_EQ(out, 1u);
  nQXORB100::tWString info = calibration->getUserDefinedInfo(status);
  EXPECT_EQ(std::wstring(info.data(), info.size()), L"lab 4");
  EXPECT_EQ(calibration->getRecommendedExternalCalibrationInterval(status), 24u);
  calibration->changeExtCalPassword(info, info, status);
  EXPECT_EQ(status.code, -200445);
  // Destroys the whole tFixedManager through one of its bases, which relies on a virtual
  // destructor; object, manager and temperature dangle afterwards.
  delete calibration;
}

}  // namespace
