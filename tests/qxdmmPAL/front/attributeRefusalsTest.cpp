// Refusals of the attribute exports on simulated sessions of both families:
// for every type and every reason (a value, an id the session does not know,
// a channel, an attribute the caller may not write or read, a type that does
// not match) the error information names the attribute, and the channel
// where the channel is the reason.
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "realFamily.h"

namespace fronttest {
namespace {

constexpr ViStatus kNotWritable = static_cast<ViStatus>(0xBFFA000D);
constexpr ViStatus kNotReadable = static_cast<ViStatus>(0xBFFA000E);
constexpr ViStatus kUnknownAttribute = static_cast<ViStatus>(0xBFFA000C);
constexpr ViStatus kTypesDoNotMatch = static_cast<ViStatus>(0xBFFA0015);
constexpr ViStatus kBadChannel = static_cast<ViStatus>(0xBFFA0020);
constexpr ViStatus kCannotLeaveSimulation = static_cast<ViStatus>(0xBFFA0062);
constexpr ViAttr kUnknownId = 1159999;

struct tRefusal {
  const char* what;
  std::function<ViStatus(ViSession)> call;
  ViStatus code;
  std::string elaboration;
};

const std::vector<tRefusal>& refusals() {
  static const std::string longChannel(100, 'c');
  static const std::vector<tRefusal> rows = {
      // ViInt32
      {"Int32 set: a value outside the table",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, INT_MIN); },
       kInvalidValue, "QXDMM_ATTR_FUNCTION"},
      {"Int32 check: a value outside the table",
       [](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, INT_MAX); },
       kInvalidValue, "QXDMM_ATTR_FUNCTION"},
      {"Int32 set: an unknown id",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", kUnknownId, 1); }, kUnknownAttribute,
       "attribute ID 1159999"},
      {"Int32 get: an unknown id",
       [](ViSession vi) { ViInt32 v = 0; return qxdmmPAL_GetAttributeViInt32(vi, "", kUnknownId, &v); },
       kUnknownAttribute, "attribute ID 1159999"},
      {"Int32 set: an unknown channel",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "NoSuchChannel", QXDMM_ATTR_FUNCTION, 1); },
       kBadChannel, "QXDMM_ATTR_FUNCTION, channel \"NoSuchChannel\""},
      {"Int32 get: a channel longer than is shown",
       [](ViSession vi) { ViInt32 v = 0; return qxdmmPAL_GetAttributeViInt32(vi, longChannel.c_str(), QXDMM_ATTR_FUNCTION, &v); },
       kBadChannel, "QXDMM_ATTR_FUNCTION, channel \"" + std::string(64, 'c') + "\"..."},
      {"Int32 set: read-only",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, 9); },
       kNotWritable, "IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION"},
      {"Int32 set: a real attribute",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_RANGE, 1); }, kTypesDoNotMatch,
       "QXDMM_ATTR_RANGE"},
      // ViReal64
      {"Real64 set: NaN",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, std::nan("")); },
       kInvalidValue, "QXDMM_ATTR_RANGE"},
      {"Real64 get: an unknown channel",
       [](ViSession vi) { ViReal64 r = 0; return qxdmmPAL_GetAttributeViReal64(vi, "NoSuchChannel", QXDMM_ATTR_RANGE, &r); },
       kBadChannel, "QXDMM_ATTR_RANGE, channel \"NoSuchChannel\""},
      {"Real64 check: an unknown id",
       [](ViSession vi) { return qxdmmPAL_CheckAttributeViReal64(vi, "", kUnknownId, 1.0); }, kUnknownAttribute,
       "attribute ID 1159999"},
      {"Real64 set: read-only",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_AUTO_RANGE_VALUE, 1.0); },
       kNotWritable, "QXDMM_ATTR_AUTO_RANGE_VALUE"},
      // ViString
      {"String set: not UTF-8",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "\xff\xfe"); },
       kInvalidValue, "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"},
      {"String check: not UTF-8",
       [](ViSession vi) { return qxdmmPAL_CheckAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "\xff\xfe"); },
       kInvalidValue, "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"},
      {"String get: a channel that is not UTF-8",
       [](ViSession vi) { char t[64]; return qxdmmPAL_GetAttributeViString(vi, "\xff\xfe\"", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, sizeof t, t); },
       kBadChannel, "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, channel \"\\xFF\\xFE\\x22\""},
      {"String get: an unknown id",
       [](ViSession vi) { char t[64]; return qxdmmPAL_GetAttributeViString(vi, "", kUnknownId, sizeof t, t); },
       kUnknownAttribute, "attribute ID 1159999"},
      {"String set: read-only",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_REVISION, "9"); },
       kNotWritable, "IVI_ATTR_SPECIFIC_DRIVER_REVISION"},
      // ViBoolean
      {"Boolean set: a simulated session cannot leave simulation",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, VI_FALSE); },
       kCannotLeaveSimulation, "IVI_ATTR_SIMULATE"},
      {"Boolean set: not user-writable",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, VI_TRUE); },
       kNotWritable, "QXDMM_ATTR_EXTCAL_VALID"},
      {"Boolean get: not user-readable",
       [](ViSession vi) { ViBoolean b = 0; return qxdmmPAL_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, &b); },
       kNotReadable, "QXDMM_ATTR_EXTCAL_VALID"},
      {"Boolean check: an unknown channel",
       [](ViSession vi) { return qxdmmPAL_CheckAttributeViBoolean(vi, "NoSuchChannel", IVI_ATTR_RECORD_COERCIONS, VI_TRUE); },
       kBadChannel, "IVI_ATTR_RECORD_COERCIONS, channel \"NoSuchChannel\""},
      {"Boolean get: an unknown id",
       [](ViSession vi) { ViBoolean b = 0; return qxdmmPAL_GetAttributeViBoolean(vi, "", kUnknownId, &b); },
       kUnknownAttribute, "attribute ID 1159999"},
      // ViSession: neither family has an attribute of that type.
      {"Session set: an Int32 attribute",
       [](ViSession vi) { return qxdmmPAL_SetAttributeViSession(vi, "", QXDMM_ATTR_FUNCTION, 1); }, kTypesDoNotMatch,
       "QXDMM_ATTR_FUNCTION"},
      {"Session check: an unknown id",
       [](ViSession vi) { return qxdmmPAL_CheckAttributeViSession(vi, "", kUnknownId, 1); }, kUnknownAttribute,
       "attribute ID 1159999"},
      {"Session get: an unknown id",
       [](ViSession vi) { ViSession s = 0; return qxdmmPAL_GetAttributeViSession(vi, "", kUnknownId, &s); },
       kUnknownAttribute, "attribute ID 1159999"},
      // The older entry points that set one attribute.
      {"SetAutoZero: a value outside the table",
       [](ViSession vi) { return qxdmmPAL_SetAutoZero(vi, INT_MIN); }, kInvalidValue, "QXDMM_ATTR_AUTO_ZERO"},
      {"SetPowerlineFrequency: NaN",
       [](ViSession vi) { return qxdmmPAL_SetPowerlineFrequency(vi, std::nan("")); }, kInvalidValue,
       "QXDMM_ATTR_POWERLINE_FREQ"},
  };
  return rows;
}

using AttributeRefusals = RealFamily;

TEST_F(AttributeRefusals, NameTheAttributeAndTheChannelThatIsTheReason) {
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    const ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    for (const tRefusal& row : refusals()) {
      SCOPED_TRACE(row.what);
      Ivi_ClearErrorInfo(vi);
      EXPECT_EQ(row.call(vi), row.code);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.code);
      EXPECT_EQ(info.elaboration, row.elaboration);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
