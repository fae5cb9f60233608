// A walk over the public header's exports: for every export that takes a
// pointer or a size, a null pointer in each pointer position gives
// 0xBFFA000F, and each of the sizes 0, 1, -1 and INT_MIN is taken or
// refused as the header says, a refusal naming the parameter at the position
// and with the name the header declares. A refusal calls no driver, leaves
// the session's configuration and lock as they were, and its text reads in
// words. Each export is called on a session as it opened and on one in the
// other operation mode: an argument is refused before the session's state
// is looked at. The parameters come from the header's text; the calls are typed
// by the declarations themselves, so neither can drift from the header.
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "exportSupport.h"
#include "sessionSnapshot.h"

namespace fronttest::walk {
namespace {

// ---- the header

struct tHeaderParameter {
  std::string type;
  std::string name;
  bool pointer;
  bool size;
};

// Every export the header declares, with its parameters in order.
std::map<std::string, std::vector<tHeaderParameter>> headerExports() {
  std::ifstream header(std::filesystem::path(QX_SOURCE_ROOT) / "qxdmmPAL/include/qxdmmPAL.h");
  std::stringstream text;
  text << header.rdbuf();
  const std::string all = text.str();
  std::map<std::string, std::vector<tHeaderParameter>> exports;
  const std::regex declaration(R"(QXDMMPAL_EXPORT\s+ViStatus\s+(\w+)\s*\(([^)]*)\))");
  const std::regex parameter(R"(^\s*(.*?)\s*\b(\w+)\s*(\[\s*\])?\s*$)");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), declaration); it != std::sregex_iterator(); ++it) {
    std::vector<tHeaderParameter>& parameters = exports[(*it)[1].str()];
    std::stringstream list((*it)[2].str());
    std::string item;
    while (std::getline(list, item, ',')) {
      std::smatch parts;
      if (!std::regex_match(item, parts, parameter)) {
        ADD_FAILURE() << "a parameter without a name: " << item;
        continue;
      }
      const std::string type = parts[1].str();
      const std::string name = parts[2].str();
      const bool pointer = parts[3].matched || type.find('*') != std::string::npos || type == "ViConstString" ||
                           (type.size() > 3 && type.ends_with("Ptr"));
      const bool size = !pointer && (name == "size" || name.ends_with("Size"));
      parameters.push_back({type, name, pointer, size});
    }
  }
  return exports;
}

// ---- what the header says may be null, and which sizes it refuses

// Pointers the header lets be null: a channel name is the empty one, the
// close function is not checked, the status exports skip a null pointer,
// GetError may be asked for the text alone, GetErrorInfo and the lock
// functions take the engine's null, and the options of GetDevTemp are not
// read.
bool mayBeNull(const std::string& exportName, const std::string& parameter) {
  // clang-format off
  static const std::set<std::string> nullable = {
      "qxdmmPAL_SetCloseFunctionPointer.closeFunction",
      "qxdmmPAL_ReadStatus.acquisitionBacklog",
      "qxdmmPAL_ReadStatus.acquisitionStatus",
      "qxdmmPAL_CachedReadStatus.acquisitionBacklog",
      "qxdmmPAL_CachedReadStatus.acquisitionStatus",
      "qxdmmPAL_GetError.errorCode",
      "qxdmmPAL_GetErrorInfo.errorElaboration",
      "qxdmmPAL_LockSession.callerHasLock",
      "qxdmmPAL_UnlockSession.callerHasLock",
      "qxdmmPAL_GetDevTemp.options",
  };
  // clang-format on
  return parameter == "channelName" || nullable.count(exportName + "." + parameter) != 0;
}

constexpr int64_t kSizes[] = {0, 1, -1, INT_MIN};

// The sizes an export refuses, with the code it refuses them with. A size
// the engine's buffer rule covers (0: the size needed; below the need: cut;
// negative: the whole text) or that only a document can judge is refused by
// none.
struct tSizeRule {
  std::set<int64_t> refused;
  ViStatus code = kInvalidValue;
};

tSizeRule sizeRule(const std::string& exportName, const std::string& parameter) {
  static const std::set<std::string> bufferRule = {
      "qxdmmPAL_GetError.bufferSize",
      "qxdmmPAL_GetAttributeViString.bufferSize",
      "qxdmmPAL_GetNextInterchangeWarning.bufferSize",
      "qxdmmPAL_GetNextCoercionRecord.bufferSize",
      "qxdmmPAL_GetChannelName.bufferSize",
      "qxdmmPAL_GetOpenSessionsInformation.bufferSize",
  };
  if (bufferRule.count(exportName + "." + parameter) != 0) return {};
  return {{-1, INT_MIN}};
}

// ---- the calls

// The walk's own session in place of an argument.
struct tSession {};
constexpr tSession kVi{};

// What a call changes: a null in one position, a size in another, and the
// session it runs on.
struct tVariation {
  ViSession session = 0;
  size_t nullAt = 0;
  size_t sizeAt = 0;
  int64_t size = 0;
};

template <class T, class A>
T argument(const A& given, const tVariation& v, size_t position) {
  if constexpr (std::is_same_v<A, tSession>) {
    return v.session;
  } else {
    if constexpr (std::is_pointer_v<T>) {
      if (v.nullAt == position) return nullptr;
    }
    if constexpr (std::is_integral_v<T>) {
      if (v.sizeAt == position) return static_cast<T>(v.size);
    }
    return static_cast<T>(given);
  }
}

template <class... P, class Tuple, size_t... I>
ViStatus invoke(ViStatus (*f)(P...) noexcept, const Tuple& given, const tVariation& v, std::index_sequence<I...>) {
  return f(argument<P>(std::get<I>(given), v, I + 1)...);
}

struct tWalkRow {
  std::string name;
  size_t arity;
  std::function<ViStatus(const tVariation&)> call;
  // The call ends the session it is given (a close): each runs on one of
  // its own.
  bool endsSession = false;
};

template <class... P, class... A>
tWalkRow row(const char* name, ViStatus (*f)(P...) noexcept, A... given) {
  static_assert(sizeof...(P) == sizeof...(A), "one argument for each parameter");
  std::tuple<A...> arguments(given...);
  return {name, sizeof...(P),
          [f, arguments](const tVariation& v) { return invoke(f, arguments, v, std::index_sequence_for<P...>{}); }};
}

tWalkRow endsSession(tWalkRow r) {
  r.endsSession = true;
  return r;
}

// The states the walk calls every export in: a refusal of an argument comes
// before any check of the session's state, so it is the same in each. The
// session as it opened (no mode set up for any call), and in the other
// operation mode.
struct tSessionState {
  const char* name;
  ViInt32 operationMode;
};
constexpr tSessionState kSessionStates[] = {
    {"as opened", QXDMM_VAL_OPERATION_MULTIMETER},
    {"in waveform mode", QXDMM_VAL_OPERATION_WAVEFORM},
};

void enterState(ViSession vi, const tSessionState& state) {
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, IVI_VAL_DONT_MARK_AS_SET_BY_USER,
                                    state.operationMode),
            VI_SUCCESS);
}

// Valid arguments the calls point into; the texts are long enough for any
// answer.
struct tBuffers {
  char text[2048] = "";
  char second[256] = "";
  char resourceName[256] = "Dev1";
  ViReal64 reals[8] = {};
  ViInt32 int32s[8] = {};
  ViInt16 int16 = 0;
  ViBoolean booleans[2] = {};
  ViSession session = 0;
  ViStatus statuses[2] = {};
  uint64_t count = 0;
};

constexpr char kNoDevice[] = "NoSuchDevice";
constexpr char kNoFile[] = "/nonexistent-folder/configuration.json";
constexpr ViInt32 kTextSize = 256;

// One row for every export the header declares with a pointer or a size.
std::vector<tWalkRow> walkRows(tBuffers& b) {
  ViReal64* r = b.reals;
  ViInt32* n = b.int32s;
  ViBoolean* flag = b.booleans;
  char* text = b.text;
  const ViInt32 selfCal = QXDMM_VAL_CALIBRATION_SELF;
  // clang-format off
  return {
      row("qxdmmPAL_SetCloseFunctionPointer", qxdmmPAL_SetCloseFunctionPointer, static_cast<CloseFunctionPtr>(nullptr)),
      row("qxdmmPAL_init", qxdmmPAL_init, kNoDevice, VI_FALSE, VI_FALSE, &b.session),
      row("qxdmmPAL_InitWithOptions", qxdmmPAL_InitWithOptions, kNoDevice, VI_FALSE, VI_FALSE, "", &b.session),
      row("JW_qxdmmPAL_init", JW_qxdmmPAL_init, kNoDevice, VI_FALSE, VI_FALSE, &b.session, 1, text),
      row("JW_qxdmmPAL_InitWithOptions", JW_qxdmmPAL_InitWithOptions, kNoDevice, VI_FALSE, VI_FALSE, "", &b.session, 1, text),
      row("qxdmmPAL_IsSessionInitialized", qxdmmPAL_IsSessionInitialized, "Dev1", &flag[0], &flag[1]),
      row("qxdmmPAL_IviInit", qxdmmPAL_IviInit, b.resourceName, VI_FALSE, VI_FALSE, kVi),
      row("qxdmmPAL_Fetch", qxdmmPAL_Fetch, kVi, -1, r),
      row("qxdmmPAL_FetchMultiPoint", qxdmmPAL_FetchMultiPoint, kVi, -1, 2, r, n),
      row("qxdmmPAL_Read", qxdmmPAL_Read, kVi, -1, r),
      row("qxdmmPAL_ReadMultiPoint", qxdmmPAL_ReadMultiPoint, kVi, -1, 2, r, n),
      row("qxdmmPAL_FetchWaveform", qxdmmPAL_FetchWaveform, kVi, -1, 2, r, n),
      row("qxdmmPAL_ReadWaveform", qxdmmPAL_ReadWaveform, kVi, -1, 2, r, n),
      row("qxdmmPAL_self_test", qxdmmPAL_self_test, kVi, &b.int16, text),
      row("qxdmmPAL_SelfTestPrep", qxdmmPAL_SelfTestPrep, kNoDevice, VI_FALSE, VI_FALSE, "password"),
      row("qxdmmPAL_ExportAttributeConfigurationBuffer", qxdmmPAL_ExportAttributeConfigurationBuffer, kVi, kTextSize, text),
      row("qxdmmPAL_ExportAttributeConfigurationFile", qxdmmPAL_ExportAttributeConfigurationFile, kVi, kNoFile),
      row("qxdmmPAL_ImportAttributeConfigurationBuffer", qxdmmPAL_ImportAttributeConfigurationBuffer, kVi, 3, "{}"),
      row("qxdmmPAL_ImportAttributeConfigurationFile", qxdmmPAL_ImportAttributeConfigurationFile, kVi, kNoFile),
      endsSession(row("JW_qxdmmPAL_close", JW_qxdmmPAL_close, kVi, 1, text)),
      row("qxdmmPAL_InitExtCal", qxdmmPAL_InitExtCal, "Dev1", "password", &b.session),
      row("JW_qxdmmPAL_InitExtCal", JW_qxdmmPAL_InitExtCal, "Dev1", "password", &b.session, 1, text),
      row("JW_qxdmmPAL_CloseExtCal", JW_qxdmmPAL_CloseExtCal, kVi, 0, 1, text),
      row("qxdmmPAL_error_query", qxdmmPAL_error_query, kVi, n, text),
      row("qxdmmPAL_error_message", qxdmmPAL_error_message, kVi, kInvalidValue, text),
      row("qxdmmPAL_GetErrorMessage", qxdmmPAL_GetErrorMessage, kVi, kInvalidValue, kTextSize, text),
      row("qxdmmPAL_GetError", qxdmmPAL_GetError, kVi, b.statuses, kTextSize, text),
      row("qxdmmPAL_GetErrorInfo", qxdmmPAL_GetErrorInfo, kVi, &b.statuses[0], &b.statuses[1], text),
      row("qxdmmPAL_G50AControl", qxdmmPAL_G50AControl, "PXI1Slot2", 3),
      row("qxdmmPAL_LockSession", qxdmmPAL_LockSession, kVi, flag),
      row("qxdmmPAL_UnlockSession", qxdmmPAL_UnlockSession, kVi, flag),
      row("qxdmmPAL_SetAttributeViInt32", qxdmmPAL_SetAttributeViInt32, kVi, "", QXDMM_ATTR_FUNCTION, 1),
      row("qxdmmPAL_SetAttributeViReal64", qxdmmPAL_SetAttributeViReal64, kVi, "", QXDMM_ATTR_RANGE, 10.0),
      row("qxdmmPAL_SetAttributeViString", qxdmmPAL_SetAttributeViString, kVi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "PXI_Trig0"),
      row("qxdmmPAL_SetAttributeViBoolean", qxdmmPAL_SetAttributeViBoolean, kVi, "", IVI_ATTR_RECORD_COERCIONS, VI_FALSE),
      row("qxdmmPAL_SetAttributeViSession", qxdmmPAL_SetAttributeViSession, kVi, "", QXDMM_ATTR_FUNCTION, 0),
      row("qxdmmPAL_CheckAttributeViInt32", qxdmmPAL_CheckAttributeViInt32, kVi, "", QXDMM_ATTR_FUNCTION, 1),
      row("qxdmmPAL_CheckAttributeViReal64", qxdmmPAL_CheckAttributeViReal64, kVi, "", QXDMM_ATTR_RANGE, 10.0),
      row("qxdmmPAL_CheckAttributeViString", qxdmmPAL_CheckAttributeViString, kVi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "PXI_Trig0"),
      row("qxdmmPAL_CheckAttributeViBoolean", qxdmmPAL_CheckAttributeViBoolean, kVi, "", IVI_ATTR_RECORD_COERCIONS, VI_FALSE),
      row("qxdmmPAL_CheckAttributeViSession", qxdmmPAL_CheckAttributeViSession, kVi, "", QXDMM_ATTR_FUNCTION, 0),
      row("qxdmmPAL_GetAttributeViInt32", qxdmmPAL_GetAttributeViInt32, kVi, "", QXDMM_ATTR_FUNCTION, n),
      row("qxdmmPAL_GetAttributeViReal64", qxdmmPAL_GetAttributeViReal64, kVi, "", QXDMM_ATTR_RANGE, r),
      row("qxdmmPAL_GetAttributeViString", qxdmmPAL_GetAttributeViString, kVi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, kTextSize, text),
      row("qxdmmPAL_GetAttributeViBoolean", qxdmmPAL_GetAttributeViBoolean, kVi, "", IVI_ATTR_RECORD_COERCIONS, flag),
      row("qxdmmPAL_GetAttributeViSession", qxdmmPAL_GetAttributeViSession, kVi, "", QXDMM_ATTR_FUNCTION, &b.session),
      row("qxdmmPAL_AttributeWasSetByUser", qxdmmPAL_AttributeWasSetByUser, kVi, "", QXDMM_ATTR_FUNCTION),
      row("qxdmmPAL_GetNextInterchangeWarning", qxdmmPAL_GetNextInterchangeWarning, kVi, kTextSize, text),
      row("qxdmmPAL_GetNextCoercionRecord", qxdmmPAL_GetNextCoercionRecord, kVi, kTextSize, text),
      row("qxdmmPAL_GetViReal64Type", qxdmmPAL_GetViReal64Type, kVi, 1.0, n),
      row("qxdmmPAL_IsAttributeValid", qxdmmPAL_IsAttributeValid, kVi, "", QXDMM_ATTR_FUNCTION, flag),
      row("qxdmmPAL_GetChannelName", qxdmmPAL_GetChannelName, kVi, 1, kTextSize, text),
      row("qxdmmPAL_revision_query", qxdmmPAL_revision_query, kVi, text, b.second),
      row("qxdmmPAL_GetApertureTimeInfo", qxdmmPAL_GetApertureTimeInfo, kVi, r, n),
      row("qxdmmPAL_GetDigitsOfPrecision", qxdmmPAL_GetDigitsOfPrecision, kVi, r),
      row("qxdmmPAL_GetAutoRangeValue", qxdmmPAL_GetAutoRangeValue, kVi, r),
      row("qxdmmPAL_ConfigureDigitalEdgeSampleTrigger", qxdmmPAL_ConfigureDigitalEdgeSampleTrigger, kVi, "PXI_Trig0"),
      row("qxdmmPAL_ConfigureDigitalEdgeStartTrigger", qxdmmPAL_ConfigureDigitalEdgeStartTrigger, kVi, "PXI_Trig0", 0.0),
      row("qxdmmPAL_ExportSignal", qxdmmPAL_ExportSignal, kVi, 1, "PXI_Trig0"),
      row("qxdmmPAL_PerformShortCableComp", qxdmmPAL_PerformShortCableComp, kVi, &r[0], &r[1]),
      row("qxdmmPAL_PerformOpenCableComp", qxdmmPAL_PerformOpenCableComp, kVi, &r[0], &r[1]),
      row("qxdmmPAL_Measure", qxdmmPAL_Measure, kVi, 1, -1, r),
      row("qxdmmPAL_MeasureMultiPoint", qxdmmPAL_MeasureMultiPoint, kVi, 1, -1, 2, r, n),
      row("qxdmmPAL_GetCalDateAndTime", qxdmmPAL_GetCalDateAndTime, kVi, selfCal, &n[0], &n[1], &n[2], &n[3], &n[4]),
      row("qxdmmPAL_GetCalCount", qxdmmPAL_GetCalCount, kVi, selfCal, n),
      row("qxdmmPAL_GetDevTemp", qxdmmPAL_GetDevTemp, kVi, "", r),
      row("qxdmmPAL_GetLastCalTemp", qxdmmPAL_GetLastCalTemp, kVi, selfCal, r),
      row("qxdmmPAL_SetCalPassword", qxdmmPAL_SetCalPassword, kVi, "old", "new"),
      row("qxdmmPAL_GetExtCalRecommendedInterval", qxdmmPAL_GetExtCalRecommendedInterval, kVi, n),
      row("qxdmmPAL_SetCalUserDefinedInfo", qxdmmPAL_SetCalUserDefinedInfo, kVi, "info"),
      row("qxdmmPAL_GetCalUserDefinedInfoMaxSize", qxdmmPAL_GetCalUserDefinedInfoMaxSize, kVi, n),
      row("qxdmmPAL_GetCalUserDefinedInfo", qxdmmPAL_GetCalUserDefinedInfo, kVi, kTextSize, text),
      row("qxdmmPAL_GetSelfCalSupported", qxdmmPAL_GetSelfCalSupported, kVi, flag),
      row("qxdmmPAL_VerifyCalibration", qxdmmPAL_VerifyCalibration, kVi, nQXDMM220::kVerifyCalibrationConstants, text, kTextSize),
      row("qxdmmPAL_FormatMeas", qxdmmPAL_FormatMeas, 1, 10.0, 5.5, 1.0, text, b.second, b.resourceName),
      row("qxdmmPAL_FormatMeasDigitsResolution", qxdmmPAL_FormatMeasDigitsResolution, 0, 1, 10.0, 5.5, 1.0, text, b.second, b.resourceName),
      row("qxdmmPAL_FormatMeasAbsoluteResolution", qxdmmPAL_FormatMeasAbsoluteResolution, 0, 1, 10.0, 1e-4, 1.0, text, b.second, b.resourceName),
      row("qxdmmPAL_FormatMeasAbsolute", qxdmmPAL_FormatMeasAbsolute, 1, 10.0, 1e-4, 1.0, text, b.second, b.resourceName),
      row("qxdmmPAL_ConvertAbsoluteToDigits", qxdmmPAL_ConvertAbsoluteToDigits, 0, 1, 10.0, 1e-4, r),
      row("qxdmmPAL_ConvertDigitsToAbsolute", qxdmmPAL_ConvertDigitsToAbsolute, 0, 1, 10.0, 5.5, r),
      row("qxdmmPAL_ReadStatus", qxdmmPAL_ReadStatus, kVi, n, &b.int16),
      row("qxdmmPAL_GetMeasurementPeriod", qxdmmPAL_GetMeasurementPeriod, kVi, r),
      row("qxdmmPAL_CalculateAccuracy", qxdmmPAL_CalculateAccuracy, kVi, 1.0, &r[0], &r[1]),
      row("qxdmmPAL_IsOverRange", qxdmmPAL_IsOverRange, kVi, 1.0, flag),
      row("qxdmmPAL_IsUnderRange", qxdmmPAL_IsUnderRange, kVi, 1.0, flag),
      row("qxdmmPAL_CachedFetch", qxdmmPAL_CachedFetch, kVi, r),
      row("qxdmmPAL_CachedReadStatus", qxdmmPAL_CachedReadStatus, kVi, n, &b.int16),
      row("qxdmmPAL_GetLastRetrievedMeasurement", qxdmmPAL_GetLastRetrievedMeasurement, kVi, &n[0], &b.count, r, &n[1]),
      row("qxdmmPAL_GetOpenSessionsInformation", qxdmmPAL_GetOpenSessionsInformation, "Dev1", text, uint64_t{sizeof b.text}, &b.count),
  };
  // clang-format on
}

// ---- the verdicts

// The words name the parameter: its letters and digits, case aside, appear
// in theirs in a row.
bool names(const std::string& words, const std::string& parameter) {
  auto letters = [](const std::string& text) {
    std::string kept;
    for (char c : text) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) kept += static_cast<char>(std::tolower(c));
    }
    return kept;
  };
  return letters(words).find(letters(parameter)) != std::string::npos;
}

// What a caller reads of a refusal: the code, and the text qxdmmPAL_GetError
// gives, taken.
struct tReadRefusal {
  ViStatus primary = 0;
  ViStatus secondary = 0;
  std::string elaboration;
  std::string text;
};

tReadRefusal readRefusal(ViSession where) {
  tReadRefusal read;
  Ivi_GetAttributeViInt32(where, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &read.secondary);
  char elaboration[2048] = "";
  Ivi_GetAttributeViString(where, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration, elaboration);
  read.elaboration = elaboration;
  char text[2048] = "";
  qxdmmPAL_GetError(where, &read.primary, sizeof text, text);
  read.text = text;
  return read;
}

// A text for a reader: words, never an internal record's tokens.
void expectWords(const std::string& text) {
  EXPECT_EQ(text.find("Error description not found"), std::string::npos) << text;
  for (const char* token : {"\"file\"", "\"line\"", "base64", "translator_info"}) {
    EXPECT_EQ(text.find(token), std::string::npos) << token << " in " << text;
  }
}

uint32_t allSlotCalls(qxtest::tFakeFamily& fake) {
  uint32_t sum = 0;
  for (size_t slot = 0; slot < qxtest::kFakeSlots; ++slot) sum += fake.calls(slot);
  return sum;
}

class ParameterWalk : public SessionExports {
 protected:
  int32_t attributeSet() const override { return qxtest::kFakeSetV31A; }

  // Calls `r` with `variation` on a session of its own when it ends the one
  // it is given, else on the fixture's, and returns where the refusal is
  // recorded: the session for an export that takes one (the wrappers of
  // the host, which give the thread's error, aside), else the thread.
  struct tOutcome {
    ViStatus status;
    ViSession recordedOn;
    uint32_t driverCalls;
  };
  tOutcome run(const tWalkRow& r, const std::vector<tHeaderParameter>& declared, const tSessionState& state,
               tVariation variation) {
    ViSession own = r.endsSession ? openSimulated(model()) : 0;
    variation.session = r.endsSession ? own : _vi;
    if (own != 0) enterState(own, state);
    Ivi_ClearErrorInfo(variation.session);
    Ivi_ClearErrorInfo(0);
    const uint32_t callsBefore = allSlotCalls(_fake20) + allSlotCalls(_fake25);
    const ViStatus status = r.call(variation);
    const uint32_t driverCalls = allSlotCalls(_fake20) + allSlotCalls(_fake25) - callsBefore;
    bool takesSession = false;
    for (const tHeaderParameter& p : declared) takesSession = takesSession || (p.type == "ViSession" && p.name == "vi");
    const bool wrapper = r.name.rfind("JW_", 0) == 0;
    if (own != 0) {
      // Whatever the close left of its record is the thread's now.
      qxdmmPAL_close(own);
    }
    return {status, takesSession && !wrapper && own == 0 ? variation.session : ViSession{0}, driverCalls};
  }
};

TEST_F(ParameterWalk, EveryExportWithAPointerOrASizeHasARow) {
  tBuffers buffers;
  const auto exports = headerExports();
  EXPECT_GT(exports.size(), 150u);
  std::set<std::string> walked;
  for (const tWalkRow& r : walkRows(buffers)) {
    EXPECT_TRUE(walked.insert(r.name).second) << r.name;
    const auto found = exports.find(r.name);
    ASSERT_NE(found, exports.end()) << r.name;
    EXPECT_EQ(found->second.size(), r.arity) << r.name;
  }
  std::set<std::string> wanted;
  for (const auto& [name, parameters] : exports) {
    for (const tHeaderParameter& p : parameters) {
      if (p.pointer || p.size) wanted.insert(name);
    }
  }
  EXPECT_EQ(walked, wanted);
}

TEST_F(ParameterWalk, ANullPointerIsRefusedAtItsPositionWithItsName) {
  tBuffers buffers;
  const auto exports = headerExports();
  for (const tSessionState& state : kSessionStates) {
    enterState(_vi, state);
    for (const tWalkRow& r : walkRows(buffers)) {
      const std::vector<tHeaderParameter>& declared = exports.at(r.name);
      for (size_t position = 1; position <= declared.size(); ++position) {
        const tHeaderParameter& p = declared[position - 1];
        if (!p.pointer || mayBeNull(r.name, p.name)) continue;
        SCOPED_TRACE(r.name + ", " + p.name + " (" + std::to_string(position) + ") null, " + state.name);
        const tSnapshot before = snapshot(_vi);
        const tOutcome outcome = run(r, declared, state, {.nullAt = position});
        EXPECT_EQ(outcome.status, kNullPointer);
        const tReadRefusal read = readRefusal(outcome.recordedOn);
        EXPECT_EQ(read.primary, kNullPointer);
        EXPECT_EQ(read.secondary, Ivi_ParamPositionError(static_cast<ViInt32>(position)));
        EXPECT_TRUE(names(read.elaboration, p.name)) << read.elaboration;
        expectWords(read.text);
        EXPECT_EQ(outcome.driverCalls, 0u);
        expectSameSnapshot(_vi, before, r.name);
        expectUnlocked();
      }
    }
  }
}

TEST_F(ParameterWalk, ASizeIsTakenOrRefusedAsTheHeaderSaysAndARefusalNamesIt) {
  tBuffers buffers;
  const auto exports = headerExports();
  for (const tSessionState& state : kSessionStates) {
    enterState(_vi, state);
    for (const tWalkRow& r : walkRows(buffers)) {
      const std::vector<tHeaderParameter>& declared = exports.at(r.name);
      for (size_t position = 1; position <= declared.size(); ++position) {
        const tHeaderParameter& p = declared[position - 1];
        if (!p.size) continue;
        const tSizeRule rule = sizeRule(r.name, p.name);
        for (int64_t size : kSizes) {
          SCOPED_TRACE(r.name + ", " + p.name + " (" + std::to_string(position) + ") " + std::to_string(size) + ", " +
                       state.name);
          const tSnapshot before = snapshot(_vi);
          const tOutcome outcome = run(r, declared, state, {.sizeAt = position, .size = size});
          const tReadRefusal read = readRefusal(outcome.recordedOn);
          Ivi_ClearErrorInfo(0);
          if (rule.refused.count(size) == 0) {
            // Taken: whatever the call answers, its size is not what it refuses.
            if (outcome.status < 0) {
              EXPECT_NE(read.secondary, Ivi_ParamPositionError(static_cast<ViInt32>(position))) << read.text;
            }
            continue;
          }
          EXPECT_EQ(outcome.status, rule.code);
          EXPECT_EQ(read.primary, rule.code);
          EXPECT_EQ(read.secondary, Ivi_ParamPositionError(static_cast<ViInt32>(position)));
          EXPECT_TRUE(names(read.elaboration, p.name)) << read.elaboration;
          expectWords(read.text);
          EXPECT_EQ(outcome.driverCalls, 0u);
          expectSameSnapshot(_vi, before, r.name);
          expectUnlocked();
        }
      }
    }
  }
}

}  // namespace
}  // namespace fronttest::walk
