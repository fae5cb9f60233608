/*
 * Plays the calibration manager for client tests and logs what is asked of it. The registrations
 * tie the class name the clients use to a factory for this double or for an unrelated class, and
 * the objects made report into one state shared by the process. A test puts failure codes into
 * that state first, lets the client run, then reads the events and live counts. Both initialize
 * and selfTest log before they hand the scripted failure to the caller's status.
 */
#include "calibrationManagerDouble.h"

#include <mutex>

#include "qxpalu/standin.h"

namespace qxtest {

namespace {

struct tDoubleState {
  // Guards all the other members. It is not recursive, so log and the accessors, which lock it
  // themselves, must not be called while it is held.
  std::mutex mutex;
  std::vector<tManagerEvent> events;
  int32_t initializeFailure = 0;
  int32_t selfTestFailure = 0;
  int liveManagers = 0;
  int liveWrong = 0;
};

tDoubleState& state() {
  static tDoubleState s;
  return s;
}

void log(tManagerEvent::tKind kind, int32_t statusOnEntry = 0, const nQXORB100::tGUID& device = {}, uint32_t flag = 0) {
  tDoubleState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The sequence number is drawn under the lock, so events stand in the log in the order their
  // numbers were drawn.
  s.events.push_back(tManagerEvent{qxpalu_standin::nextEventSequence(), kind, statusOnEntry, device, flag});
}

void fail(int32_t code, nQXMDBG100::tStatus2& status) {
  // Code 0 means no failure was scripted and leaves the caller's status as it was, including any
  // warning in it.
  if (code != 0) status.setCode(code, "test", "calibrationManagerDouble", 1);
}

}  // namespace

tCalibrationManagerRegistration::tCalibrationManagerRegistration()
    : _registration(kCalibrationManagerClassName, &qxcommon::createInstance<nQXDMM220::tCalibrationManager>,
                    &qxcommon::deleteInstance, &nQXDMM220::tCalibrationManager::___classID) {}

tWrongClassRegistration::tWrongClassRegistration()
    : _registration(kCalibrationManagerClassName, &qxcommon::createInstance<nQXDMM220::tWrongCalibrationManager>,
                    &qxcommon::deleteInstance, &nQXDMM220::tWrongCalibrationManager::___classID) {}

std::vector<tManagerEvent> managerEvents() {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Returns a copy made under the lock, so events logged later do not disturb a test that is
  // walking through it.
  return state().events;
}

// The live counts are left alone because they describe objects that still exist: zeroing them with
// one manager alive would bring the count to -1 when it is destroyed.
void clearManagerDouble() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().events.clear();
  state().initializeFailure = 0;
  state().selfTestFailure = 0;
}

void failManagerInitialize(int32_t code) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().initializeFailure = code;
}

void failManagerSelfTest(int32_t code) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().selfTestFailure = code;
}

int liveManagers() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().liveManagers;
}

int liveWrongManagers() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().liveWrong;
}

}  // namespace qxtest

namespace nQXDMM220 {

using nQXMDBG100::tStatus2;

tCalibrationManager::tCalibrationManager() noexcept {
  std::lock_guard<std::mutex> lock(qxtest::state().mutex);
  ++qxtest::state().liveManagers;
}

tCalibrationManager::~tCalibrationManager() {
  // Must come before the lock below, since log takes the same mutex and would block on it.
  qxtest::log(qxtest::tManagerEvent::destroy);
  std::lock_guard<std::mutex> lock(qxtest::state().mutex);
  --qxtest::state().liveManagers;
}

void tCalibrationManager::initialize(nQXMRL120::iDriverProxy& proxy, uint32_t familyFlag, tStatus2& status) {
  qxtest::log(qxtest::tManagerEvent::initialize, status.code, proxy.getDeviceGUID(status), familyFlag);
  if (status.isFatal()) return;
  // The code is copied out in a block of its own, so the mutex is free again before the status
  // object is touched.
  int32_t failure;
  {
    std::lock_guard<std::mutex> lock(qxtest::state().mutex);
    failure = qxtest::state().initializeFailure;
  }
  qxtest::fail(failure, status);
}

// Follows the same steps as initialize but with its own failure code, so a test can let initialize
// succeed and make only the self-test fail.
void tCalibrationManager::selfTest(tStatus2& status) {
  qxtest::log(qxtest::tManagerEvent::selfTest, status.code);
  if (status.isFatal()) return;
  int32_t failure;
  {
    std::lock_guard<std::mutex> lock(qxtest::state().mutex);
    failure = qxtest::state().selfTestFailure;
  }
  qxtest::fail(failure, status);
}

// A fixed nonzero reading, which a test can tell from the 0 that getLastCalibrationTemperature
// gives.
double tCalibrationManager::getCalibrationTemperature(tStatus2&) const { return 23.5; }

// This and the other empty operations leave the status and the output arguments untouched, so a
// caller sees whatever it put there beforehand.
void tCalibrationManager::initializeExternalCalibration(const nQXORB100::tWString&, uint32_t&, tStatus2&) {}
void tCalibrationManager::closeExternalCalibration(nQXCAL100::tEndCalAction, uint32_t&, tStatus2&) {}
nQXCAL100::tAbsoluteTime tCalibrationManager::getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea,
                                                                            tStatus2&) const {
  return {};
}
double tCalibrationManager::getLastCalibrationTemperature(nQXCAL100::tCalibrationArea, tStatus2&) const { return 0; }
void tCalibrationManager::changeExtCalPassword(const nQXORB100::tWString&, const nQXORB100::tWString&, tStatus2&) {}
nQXORB100::tWString tCalibrationManager::getUserDefinedInfo(tStatus2&) const { return {}; }
void tCalibrationManager::setUserDefinedInfo(const nQXORB100::tWString&, tStatus2&) {}
uint32_t tCalibrationManager::getUserDefinedInfoMaxSize(tStatus2&) { return 0; }
uint32_t tCalibrationManager::isSelfCalibrationSupported(tStatus2&) const { return 0; }
void tCalibrationManager::selfCalibrate(tStatus2&) {}
uint32_t tCalibrationManager::getRecommendedExternalCalibrationInterval(tStatus2&) const { return 0; }
void tCalibrationManager::restoreLastExternalCalibrationConstants(tStatus2&) {}

// Counted apart from the managers, so a test can check that a client which was given the wrong
// class also released it.
tWrongCalibrationManager::tWrongCalibrationManager() noexcept {
  std::lock_guard<std::mutex> lock(qxtest::state().mutex);
  ++qxtest::state().liveWrong;
}

// Only the count changes here; unlike the manager's destructor, this one adds no event to the log.
tWrongCalibrationManager::~tWrongCalibrationManager() {
  std::lock_guard<std::mutex> lock(qxtest::state().mutex);
  --qxtest::state().liveWrong;
}

}  // namespace nQXDMM220

// Registered by a test-only name: the scoped registrations above put the
// classes under the name the clients create.
QX_DEFINE_CLASS(nQXDMM220::tCalibrationManager, "qxtest::tCalibrationManager", nQXSLD110::iDMMCalibrationManager,
                nQXCAL100::iCalibrationTemperature)
QX_DEFINE_CLASS(nQXDMM220::tWrongCalibrationManager, "qxtest::tWrongCalibrationManager", nQXORB100::tObject)
