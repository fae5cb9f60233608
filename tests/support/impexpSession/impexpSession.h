#pragma once
// A session of the IVI engine stand-in for the import/export tests: one
// attribute of each of the seven types (the ViInt32, ViReal64 and ViString
// ones with the recording callbacks of iviRecorder.h, so tests can script
// their failures), one ViInt32 attribute nobody sets, and the ordered id list
// of a driver that names the ViInt32 attribute twice.

#include <string>
#include <vector>

#include "iviRecorder.h"
#include "qxivi/engine.h"

namespace qxtest::impexp {

constexpr ViAttr kInt32Id = 1150001;
constexpr ViAttr kInt64Id = 1150002;
constexpr ViAttr kReal64Id = 1150003;
constexpr ViAttr kStringId = 1150004;
constexpr ViAttr kAddrId = 1150005;
constexpr ViAttr kSessionId = 1150006;
constexpr ViAttr kBooleanId = 1150007;
constexpr ViAttr kNotSetId = 1150008;

// The values setAll writes (as a user, option flags 0).
constexpr ViInt32 kInt32Value = -5;
constexpr ViInt64 kInt64Value = 5000000000123LL;
constexpr ViReal64 kReal64Value = 2083.0322947900847;
constexpr char kStringValue[] = "a\"b\\c\td\x01/\xc3\xa9";
constexpr ViSession kSessionValue = 4000000000u;
constexpr ViBoolean kBooleanValue = 2;

class tEngineSession {
 public:
  tEngineSession();
  ~tEngineSession();
  tEngineSession(const tEngineSession&) = delete;
  tEngineSession& operator=(const tEngineSession&) = delete;

  // Sets every attribute but the not-set one to the values above.
  void setAll();

  ViInt32 getInt32(ViAttr id) const;
  ViInt64 getInt64() const;
  ViReal64 getReal64() const;
  std::string getString() const;
  ViSession getSession() const;
  ViBoolean getBoolean() const;

  // The driver's list: every attribute once, then the ViInt32 one again.
  static std::vector<ViInt32> orderedIds();

  ViSession vi = 0;
  ivitest::Recorder& recorder = ivitest::Recorder::get();
};

}  // namespace qxtest::impexp
