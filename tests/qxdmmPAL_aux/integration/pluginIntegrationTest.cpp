// The plug-in on the real import/export library: simulated sessions through
// the family libraries, and the fake family where a test counts the family's
// calls.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "../../qxdmmPAL/front/sessionSnapshot.h"
#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/uncarriedAttributes.h"
#include "exportFrame.h"
#include "fakeFamily.h"
#include "heapInUse.h"
#include "integrationSession.h"
#include "libraryLoads.h"
#include "ownProcess.h"
#include "privateObjects.h"
#include "qxdmmPAL.h"
#include "qxdmmPAL_aux.h"
#include "qxivi/engine.h"
#include "qxivi/testing.h"
#include "qxpalu/testing.h"
#include "qxslgen/tGrowableArray.h"
#include "recordingOff.h"
#include "sharedStateDir.h"
#include "simulatedDevice.h"
#include "unixSocket.h"
#include "wholeFileLock.h"

namespace {

using namespace integration;

const qxtest::tSharedStateDirectory& gIntegrationState = qxtest::sharedStateDirectory();
const bool gIntegrationShareDirectory = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190u);
constexpr size_t kResetConfigurationSlot = 37;

template <class T>
ViStatus writeBackValue(ViSession vi, ViInt32 id, ViStatus (*get)(ViSession, ViConstString, ViAttr, ViInt32, T*),
                        ViStatus (*set)(ViSession, ViConstString, ViAttr, ViInt32, T)) {
  T value{};
  ViStatus status = get(vi, "", id, 0, &value);
  if (status < 0) return status;
  // A real that is not a number (a cable compensation never measured) is no
  // value a user sets, nor one a document can carry.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return IVI_ERROR_INVALID_VALUE;
  }
  return set(vi, "", id, IVI_VAL_DIRECT_USER_CALL, value);
}

// Reads the attribute and writes the value back as a user would; the failing
// status otherwise.
ViStatus writeBack(ViSession vi, ViInt32 id) {
  ViInt32 type = 0;
  ViStatus status = Ivi_GetAttributeType(vi, id, &type);
  if (status < 0) return status;
  switch (type) {
    case IVI_VAL_INT32:
      return writeBackValue<ViInt32>(vi, id, Ivi_GetAttributeViInt32, Ivi_SetAttributeViInt32);
    case IVI_VAL_INT64:
      return writeBackValue<ViInt64>(vi, id, Ivi_GetAttributeViInt64, Ivi_SetAttributeViInt64);
    case IVI_VAL_REAL64:
      return writeBackValue<ViReal64>(vi, id, Ivi_GetAttributeViReal64, Ivi_SetAttributeViReal64);
    case IVI_VAL_BOOLEAN:
      return writeBackValue<ViBoolean>(vi, id, Ivi_GetAttributeViBoolean, Ivi_SetAttributeViBoolean);
    case IVI_VAL_SESSION:
      return writeBackValue<ViSession>(vi, id, Ivi_GetAttributeViSession, Ivi_SetAttributeViSession);
    case IVI_VAL_STRING: {
      ViChar value[4096] = "";
      status = Ivi_GetAttributeViString(vi, "", id, 0, sizeof value, value);
      return status < 0 ? status : Ivi_SetAttributeViString(vi, "", id, IVI_VAL_DIRECT_USER_CALL, value);
    }
    default:
      // A pointer means nothing outside the process; it is never exported.
      return type;
  }
}

class RoundTrip : public ::testing::TestWithParam<tModel> {};

// For every model whose family library reads in simulation: export, import
// and export again, and save, revert and export, give the same bytes.
TEST_P(RoundTrip, ExportImportExportAndSaveRevertExportGiveTheSameBytes) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  if (!familyHasItsTable(model.library)) {
    // A family library without its function table: the open fails cleanly
    // with the loader's code and leaves no session. Once the library has its
    // table, the round trip below runs for its models.
    std::string options = std::string("Simulate=1,DriverSetup=") + model.driverSetup;
    ViSession vi = 77;
    EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options.c_str(), &vi),
              static_cast<ViStatus>(0xBFFA000A))
        << model.name;
    EXPECT_EQ(vi, 0u);
    return;
  }
  ViSession vi = openSimulated(model.driverSetup);
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);

  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
  ASSERT_FALSE(ids.empty());
  size_t written = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    ViStatus status = writeBack(vi, ids[i]);
    if (status == VI_SUCCESS) {
      ++written;
    } else {
      // The refusals, listed for the record.
      std::printf("%s refuses %d %s: 0x%08X\n", model.name, ids[i], attributeName(vi, ids[i]).c_str(),
                  static_cast<unsigned>(status));
    }
  }
  EXPECT_GT(written, 0u);
  std::printf("%s: %zu of %zu ordered attributes written back\n", model.name, written, ids.size());

  std::string first = exportText(vi);
  EXPECT_GT(attributeCount(first), 0u) << first;
  EXPECT_TRUE(hasLine(first, "         \"modelNumber\": " + std::to_string(model.product))) << first;

  ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(first.size() + 1), first.c_str()),
            VI_SUCCESS);
  EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(first));

  ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_RevertAttributes(vi), VI_SUCCESS);
  EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(first));
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// A resolution given in absolute units under one function, then a function
// that has none (temperature), as a call that sets the digits and as one
// that sets the function only: the configuration exports, saves, imports
// and reverts, and the document keeps the resolution in digits.
TEST_P(RoundTrip, AnAbsoluteResolutionLeftFromAnotherFunctionDoesNotBlockTheDocument) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  const struct {
    const char* kind;
    ViStatus (*toTemperature)(ViSession vi);
  } paths[] = {
      {"the temperature configured with digits",
       [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_TEMPERATURE, 0.0, 5.5); }},
      {"the function set alone",
       [](ViSession vi) {
         return Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, IVI_VAL_DIRECT_USER_CALL, QXDMM_VAL_TEMPERATURE);
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.kind);
    ViSession vi = openSimulated(model.driverSetup);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 0.001), VI_SUCCESS);
    ASSERT_EQ(path.toTemperature(vi), VI_SUCCESS);
    ViReal64 digits = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits), VI_SUCCESS);

    const std::string first = exportText(vi);
    ASSERT_GT(attributeCount(first), 0u) << first;
    EXPECT_FALSE(hasLine(first, "         \"id\": " + std::to_string(QXDMM_ATTR_RESOLUTION_ABSOLUTE))) << first;
    EXPECT_TRUE(hasLine(first, "         \"id\": " + std::to_string(QXDMM_ATTR_RESOLUTION_DIGITS))) << first;
    ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(first.size() + 1), first.c_str()),
              VI_SUCCESS);
    EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(first));
    ViReal64 imported = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &imported), VI_SUCCESS);
    EXPECT_EQ(imported, digits);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 4.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_RevertAttributes(vi), VI_SUCCESS);
    EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(first));
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The device temperature is measured under a function of its own, which has
// no absolute resolution either: with the finest resolution a model takes
// in absolute units (more digits than that function takes on a V31B), the
// measurement works, and the configuration exports and imports with the
// same resolution afterwards.
TEST_P(RoundTrip, TheDeviceTemperatureIsMeasuredBesideAFineAbsoluteResolution) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  ViSession vi = openSimulated(model.driverSetup);
  ASSERT_NE(vi, 0u);
  ViStatus configured = -1;
  for (ViReal64 resolution = 1e-7; configured < 0 && resolution < 1; resolution *= 10) {
    configured = qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, resolution);
  }
  ASSERT_EQ(configured, VI_SUCCESS);
  ViReal64 digits = 0;
  ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits), VI_SUCCESS);
  ViReal64 temperature = 0;
  EXPECT_EQ(qxdmmPAL_GetDevTemp(vi, "", &temperature), VI_SUCCESS);
  const std::string text = exportText(vi);
  ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str()),
            VI_SUCCESS);
  ViReal64 imported = 0;
  ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &imported), VI_SUCCESS);
  EXPECT_EQ(imported, digits);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, RoundTrip, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

// The device temperature and the private functions have no range of their
// own; a session measuring one imports the range it exported.
TEST(PluginIntegration, FunctionsWithoutARangeOfTheirOwnImportWhatTheyExported) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  for (ViInt32 function : {1050, 100000}) {
    ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, IVI_VAL_DIRECT_USER_CALL, function), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, IVI_VAL_DIRECT_USER_CALL, 10.0), VI_SUCCESS)
        << function;
    std::string first = exportText(vi);
    EXPECT_TRUE(hasLine(first, "         \"id\": " + std::to_string(QXDMM_ATTR_RANGE))) << first;
    ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(first.size() + 1), first.c_str()),
              VI_SUCCESS)
        << function;
    EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(first));
    ViReal64 range = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range), VI_SUCCESS);
    EXPECT_EQ(range, 10.0) << function;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

TEST(PluginIntegration, TheOpenInitializesTheSessionAndTheCloseEndsIt) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  ViInt32 product = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product), VI_SUCCESS);

  std::string text = exportText(vi);
  EXPECT_TRUE(hasLine(text, "      \"resourceName\": \"Dev1\"")) << text;
  EXPECT_TRUE(hasLine(text, "      \"optionString\": \"Simulate=1,DriverSetup=Model:V31A;BoardType:PXI\"")) << text;
  EXPECT_TRUE(hasLine(text, "         \"alias\": \"Dev1\"")) << text;
  EXPECT_TRUE(hasLine(text, "         \"modelNumber\": " + std::to_string(product))) << text;

  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(vi, 0, nullptr), kInvalidSession);
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(vi), kInvalidSession);
}

// What /proc names as descriptor `fd` of this process; empty when it is closed.
std::string descriptorTarget(int fd) {
  std::error_code closed;
  const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), closed);
  return closed ? std::string() : target.string();
}

// The open-sessions document of a resource name.
std::string openSessions(const char* resourceName, ViStatus& status) {
  uint64_t required = 0;
  char probe[1] = {};
  status = qxdmmPAL_GetOpenSessionsInformation(resourceName, probe, 0, &required);
  if (status != VI_SUCCESS) return "";
  std::string text(required + 1, '\0');
  status = qxdmmPAL_GetOpenSessionsInformation(resourceName, text.data(), text.size(), &required);
  text.resize(required);
  return text;
}

// A host that closed its standard streams (as daemons do) opens a session
// that another process may close, reads, exports and imports. No file of
// the libraries takes descriptor 0, 1 or 2, so what the host then writes to
// its standard output and error lands in none of them, and the session
// table holds its own record alone.
TEST(PluginIntegration, AHostWithoutStandardStreamsFindsNoLibraryFileOnThem) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  constexpr char kAlias[] = "StreamsClosed";
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice(kAlias, 11728, 0x70);
  char folder[] = "/tmp/qxstreamsXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string document = std::string(folder) + "/config.json";

  // Collected while the streams are closed, judged once they are back.
  struct {
    ViStatus open = -1, read = -1, exported = -1, imported = -1, listed = -1, closed = -1;
    std::string names[3];
    std::string sessions;
  } seen;
  int saved[3];
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
  ViSession vi = 0;
  seen.open = qxdmmPAL_InitWithOptions(kAlias, VI_FALSE, VI_FALSE, "DriverSetup=AutoCloseBehavior:AnyProcess", &vi);
  ViReal64 reading = 0;
  seen.read = qxdmmPAL_Read(vi, 1000, &reading);
  seen.exported = qxdmmPAL_ExportAttributeConfigurationFile(vi, document.c_str());
  seen.imported = qxdmmPAL_ImportAttributeConfigurationFile(vi, document.c_str());
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) seen.names[fd] = descriptorTarget(fd);
  // The host writes to its standard output and error, as it would to a terminal.
  static const char kHostLine[] = "ERROR: a line of the host's own\n";
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 && write(fd, kHostLine, sizeof kHostLine - 1) < 0) continue;
  }
  seen.sessions = openSessions(kAlias, seen.listed);
  seen.closed = qxdmmPAL_close(vi);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    dup2(saved[fd], fd);
    close(saved[fd]);
  }

  EXPECT_EQ(seen.open, VI_SUCCESS);
  EXPECT_EQ(seen.read, VI_SUCCESS);
  EXPECT_EQ(seen.exported, VI_SUCCESS);
  EXPECT_EQ(seen.imported, VI_SUCCESS);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    EXPECT_EQ(seen.names[fd], "") << "descriptor " << fd;
  }
  EXPECT_EQ(seen.listed, VI_SUCCESS);
  const std::string own = "\"processID\":" + std::to_string(getpid());
  const size_t first = seen.sessions.find(own);
  EXPECT_NE(first, std::string::npos) << seen.sessions;
  EXPECT_EQ(seen.sessions.find("\"processID\":", seen.sessions.find("\"processID\":") + 1), std::string::npos)
      << seen.sessions;
  EXPECT_NE(seen.sessions.find("\"autoCloseBehavior\":\"fromAnyProcess\""), std::string::npos) << seen.sessions;
  EXPECT_EQ(seen.closed, VI_SUCCESS);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A host that runs for days meets failures: a wrong value, a missing
// document, a device that is not there. Each failure's text, made when the
// host asks for it or inside the call, goes through the translator manager
// and the drivers' translator; once that road has been taken, a failure
// loads no library again and leaves the heap as it found it.
TEST(PluginIntegration, FailuresWithTheirTextsLoadNothingAndLeaveNoMemoryBehind) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  qxtest::tRecordingOff recordingOff;
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  std::string text;
  ViStatus code = 0;
  struct tFailure {
    const char* kind;
    std::function<ViStatus()> call;
  };
  const tFailure failures[] = {
      {"a value out of range, then its text",
       [&] {
         ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 1e9, 5.5);
         text = sessionError(vi, code);
         return status;
       }},
      {"an import of a missing document, whose text the call makes",
       [&] { return qxdmmPAL_ImportAttributeConfigurationFile(vi, "/nonexistent/config.json"); }},
      {"a revert without a save, whose text the call makes", [&] { return qxdmmPAL_RevertAttributes(vi); }},
      {"an open of a model that does not exist, then the thread's text",
       [&] {
         ViSession other = 0;
         ViStatus status =
             qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V99Z", &other);
         text = sessionError(VI_NULL, code);
         return status;
       }},
  };
  // Before the mend a failure's text cost 0.7 to 2.9 KiB that never came
  // back. The C library's allocator keeps freed blocks in per-thread caches
  // that fill over the first calls, so those calls are not measured.
  constexpr int kWarmUp = 100;
  constexpr int kCalls = 100;
  constexpr size_t kBound = 16 * 1024;
  for (const tFailure& failure : failures) {
    SCOPED_TRACE(failure.kind);
    for (int i = 0; i < kWarmUp; ++i) ASSERT_LT(failure.call(), 0);
    const unsigned long long loads = qxtest::libraryLoads();
    const size_t heap = qxtest::heapInUse();
    for (int i = 0; i < kCalls; ++i) ASSERT_LT(failure.call(), 0);
    const size_t now = qxtest::heapInUse();
    const size_t grown = now > heap ? now - heap : 0;
    EXPECT_LE(grown, kBound) << grown / kCalls << " bytes a call";
    EXPECT_EQ(qxtest::libraryLoads(), loads) << "libraries loaded by " << kCalls << " failures";
    // A text the host read is the translator's, not the raw detail of a
    // failed translation.
    EXPECT_EQ(text.find("{\""), std::string::npos) << text;
    text.clear();
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The texts of a refused import or revert give its reason: the system's for
// a document that cannot be opened, that nothing was saved for a revert
// without a save, the place and the attribute of a value of the wrong kind
// or one the session refuses; and each leaves the configuration the session
// had.
TEST(PluginIntegration, ARefusedImportOrRevertSaysWhy) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
  const std::string exported = exportText(vi);
  const std::string document = withValue(exported, QXDMM_ATTR_RANGE, "null");
  const std::string unknownFunction = withValue(exported, QXDMM_ATTR_FUNCTION, "99");
  const std::string rangeBelowAll = withValue(exported, QXDMM_ATTR_RANGE, "-1e308");
  // A document with the value of its first member `name` replaced.
  auto withMember = [](std::string text, const std::string& name, const std::string& replacement) {
    const size_t at = text.find("\"" + name + "\": ");
    if (at == std::string::npos) return text;
    const size_t from = at + name.size() + 4;
    text.replace(from, text.find_first_of(",\n", from) - from, replacement);
    return text;
  };
  const std::string newerFormat =
      withMember(withMember(exported, "formatVersion", "1000"), "oldestCompatibleFormatVersion", "1000");
  const std::string badVersion = withMember(exported, "version", "\"22.5\"");
  ASSERT_NE(newerFormat, withMember(exported, "formatVersion", "1000"));
  ASSERT_NE(badVersion, exported);
  const auto importOf = [&](const std::string& text) {
    return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str());
  };

  const struct {
    const char* kind;
    std::function<ViStatus()> call;
    ViStatus code;
    std::vector<std::string> said;
    std::vector<std::string> notSaid;
  } cases[] = {
      {"an import of a missing document",
       [&] { return qxdmmPAL_ImportAttributeConfigurationFile(vi, "/nonexistent/config.json"); },
       static_cast<ViStatus>(0xBFFA0003u),
       {"File Path: /nonexistent/config.json\nSystem Error: No such file or directory"},
       {}},
      {"a revert without a save",
       [&] { return qxdmmPAL_RevertAttributes(vi); },
       static_cast<ViStatus>(0xBFFA87B6u),
       {"No configuration was saved in this session, so there is none to revert to. Save one first."},
       {"damaged or are not valid JSON"}},
      {"an import of a null range",
       [&] { return importOf(document); },
       static_cast<ViStatus>(0xBFFA87B6u),
       {"Place in the Document: #/attributes/", "/value\nAttribute Id: 0x001312D2\nAttribute Name: QXDMM_ATTR_RANGE"},
       {}},
      // The words of the schema's refusals are labelled, never the code's own.
      {"an import of a document whose attributes are null",
       [&] { return importOf(R"({"attributes": null})"); },
       static_cast<ViStatus>(0xBFFA87B7u),
       {"Schema Rule Broken: #/properties/attributes\nSchema Keyword: type\nPlace in the Document: #/attributes"},
       {"impexp_"}},
      {"an import of a document of a newer format",
       [&] { return importOf(newerFormat); },
       static_cast<ViStatus>(0xBFFA87B3u),
       {"Oldest Compatible Format Version of the Driver: ", "\nOldest Compatible Format Version of the Document: 1000"},
       {"impexp_"}},
      {"an import of a document whose generator version is not one",
       [&] { return importOf(badVersion); },
       static_cast<ViStatus>(0xBFFA87B2u),
       {"Generator Version in the Document: 22.5"},
       {"impexp_"}},
      {"an import of a function the session does not have",
       [&] { return importOf(unknownFunction); },
       static_cast<ViStatus>(0xBFFA0010u),
       {"Place in the Document: #/attributes/",
        "/value\nAttribute Id: 0x001312D1\nAttribute Name: QXDMM_ATTR_FUNCTION"},
       {}},
      {"an import of a range below every range",
       [&] { return importOf(rangeBelowAll); },
       static_cast<ViStatus>(0xBFFA0010u),
       {"Place in the Document: #/attributes/", "/value\nAttribute Id: 0x001312D2\nAttribute Name: QXDMM_ATTR_RANGE"},
       {}},
  };
  // A configuration apart from the defaults, which each refusal must leave.
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 100.0, 6.5), VI_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.call(), c.code);
    ViStatus code = 0;
    const std::string text = sessionError(vi, code);
    EXPECT_EQ(code, c.code);
    for (const std::string& said : c.said) EXPECT_NE(text.find(said), std::string::npos) << text;
    for (const std::string& notSaid : c.notSaid) EXPECT_EQ(text.find(notSaid), std::string::npos) << text;
    ViReal64 range = 0.0;
    ViReal64 digits = 0.0;
    EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, &range), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, &digits), VI_SUCCESS);
    EXPECT_EQ(range, 100.0);
    EXPECT_EQ(digits, 6.5);
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// A document of the same model made on another board kind is refused with
// the code of another model, and the text says which it is and names both
// products; that of another model is not taken for one. The session keeps
// its configuration.
TEST(PluginIntegration, ADocumentOfAnotherBoardKindIsRefusedNamingBoth) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  const std::string otherDevice =
      "The configuration data were saved for another model than this session's device, or for another board kind "
      "of its model.";
  const std::string otherBoardKind =
      otherDevice +
      "\n\nThe document was made on another board kind of this session's model; a session takes the documents of "
      "its own board kind only.";
  const struct {
    const char* from;
    const char* into;
    std::string text;
  } cases[] = {
      {"Model:V31A;BoardType:PXI", "Model:V31A;BoardType:PCI",
       otherBoardKind + "\nProduct of the Document: PXI-V31A\nProduct of this Session: PCI-V31A"},
      {"Model:V22A;BoardType:PXI", "Model:V22A;BoardType:USB",
       otherBoardKind + "\nProduct of the Document: PXI-V22A\nProduct of this Session: USB-V22A"},
      {"Model:V31A;BoardType:PXI", "Model:V31B;BoardType:PXI", otherDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " into " + c.into);
    const ViSession from = openSimulated(c.from);
    ASSERT_NE(from, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(from, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    const std::string document = exportText(from);
    EXPECT_EQ(qxdmmPAL_close(from), VI_SUCCESS);
    const ViSession into = openSimulated(c.into);
    ASSERT_NE(into, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(into, QXDMM_VAL_DC_VOLTS, 100.0, 6.5), VI_SUCCESS);
    const std::string before = withoutTimeStamp(exportText(into));
    EXPECT_EQ(
        qxdmmPAL_ImportAttributeConfigurationBuffer(into, static_cast<ViInt32>(document.size() + 1), document.c_str()),
        static_cast<ViStatus>(0xBFFA87B4u));
    ViStatus code = 0;
    EXPECT_EQ(sessionError(into, code), c.text);
    EXPECT_EQ(code, static_cast<ViStatus>(0xBFFA87B4u));
    EXPECT_EQ(withoutTimeStamp(exportText(into)), before);
    EXPECT_EQ(qxdmmPAL_close(into), VI_SUCCESS);
  }
}

// A configuration apart from the defaults, its document, and whether an
// import left it as it was: the same document, and a read that works.
struct tImportRefusalSession {
  explicit tImportRefusalSession(const char* driverSetup) : vi(openSimulated(driverSetup)) {
    EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 100.0, 6.5), VI_SUCCESS);
    document = exportText(vi);
  }
  ~tImportRefusalSession() { EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS); }

  ViStatus import(const std::string& text) {
    return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str());
  }

  void expectTheConfigurationItHad() {
    EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(document));
    ViReal64 reading = 0;
    EXPECT_EQ(qxdmmPAL_Read(vi, 5000, &reading), VI_SUCCESS);
  }

  tTestClockInstalled clock;
  ViSession vi;
  std::string document;
};

// What an export leaves out, on models of both families: an attribute the
// driver does not list is refused with its place, id, name and why (a
// user may set it but documents do not carry it, it is read-only, or the
// session does not know it), and the configuration stays as it was; a listed
// attribute the export left out because nobody set it is taken.
TEST(PluginIntegration, AnAttributeTheExportLeavesOutIsTakenOrRefusedSayingWhy) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  constexpr ViStatus kTaken = VI_SUCCESS;
  constexpr ViStatus kNotTaken = static_cast<ViStatus>(0xBFFA000Cu);
  constexpr ViStatus kReadOnly = static_cast<ViStatus>(0xBFFA000Du);
  constexpr ViStatus kWrongChannel = static_cast<ViStatus>(0xBFFA0020u);
  const std::string idPlace = "Place in the Document: #/attributes/0/id\n";
  const std::string notCarried =
      "Attribute configurations do not carry this attribute: an export leaves it out and an import does not set "
      "it. Set it with the attribute functions after the import.";
  const std::string readOnly = "The attribute is read-only: its value cannot be set.";
  const struct {
    const char* model;
    ViAttr id;
    const char* name;
    const char* value;
    const char* channel;
    ViStatus expected;
    std::vector<std::string> said;
  } cases[] = {
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,
       .name = "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE",
       .value = "\"PXI_Trig1\"",
       .channel = "",
       .expected = kNotTaken,
       .said = {notCarried, idPlace + "Attribute Id: 0x00124FEB\nAttribute Name: QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"}},
      {.model = "Model:V22A;BoardType:PXI",
       .id = QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,
       .name = "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE",
       .value = "\"PXI_Trig1\"",
       .channel = "",
       .expected = kNotTaken,
       .said = {notCarried, idPlace + "Attribute Id: 0x00124FEB\nAttribute Name: QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_SERIAL_NUMBER,
       .name = "QXDMM_ATTR_SERIAL_NUMBER",
       .value = "\"1A2B3C\"",
       .channel = "",
       .expected = kReadOnly,
       .said = {readOnly, idPlace + "Attribute Id: 0x00118C66\nAttribute Name: QXDMM_ATTR_SERIAL_NUMBER"}},
      {.model = "Model:V22A;BoardType:PXI",
       .id = QXDMM_ATTR_SERIAL_NUMBER,
       .name = "QXDMM_ATTR_SERIAL_NUMBER",
       .value = "\"1A2B3C\"",
       .channel = "",
       .expected = kReadOnly,
       .said = {readOnly, idPlace + "Attribute Id: 0x00118C66\nAttribute Name: QXDMM_ATTR_SERIAL_NUMBER"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = IVI_ATTR_CACHE,
       .name = "IVI_ATTR_CACHE",
       .value = "false",
       .channel = "",
       .expected = kNotTaken,
       .said = {notCarried, idPlace + "Attribute Id: 0x00100594\nAttribute Name: IVI_ATTR_CACHE"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_SUBLIB_FUNCS,
       .name = "QXDMM_ATTR_SUBLIB_FUNCS",
       .value = "0",
       .channel = "",
       .expected = kReadOnly,
       .said = {readOnly, idPlace + "Attribute Id: 0x00124FA7\nAttribute Name: QXDMM_ATTR_SUBLIB_FUNCS"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_DIG_POT_ADJUST,
       .name = "QXDMM_ATTR_DIG_POT_ADJUST",
       .value = "5",
       .channel = "",
       .expected = kNotTaken,
       .said = {"The attribute is not known to the driver", idPlace + "Attribute Id: 0x00118C69"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_RANGE,
       .name = "QXDMM_ATTR_RANGE",
       .value = "10.0",
       .channel = "1",
       .expected = kWrongChannel,
       .said = {"Place in the Document: #/attributes/0/channel\nAttribute Id: 0x001312D2\nChannel Name: 1\n"
                "Attribute Name: QXDMM_ATTR_RANGE"}},
      {.model = "Model:V31A;BoardType:PXI",
       .id = QXDMM_ATTR_POWERLINE_FREQ,
       .name = "QXDMM_ATTR_POWERLINE_FREQ",
       .value = "50.0",
       .channel = "",
       .expected = kTaken,
       .said = {}},
      {.model = "Model:V22A;BoardType:PXI",
       .id = QXDMM_ATTR_POWERLINE_FREQ,
       .name = "QXDMM_ATTR_POWERLINE_FREQ",
       .value = "50.0",
       .channel = "",
       .expected = kTaken,
       .said = {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.name + " " + c.value);
    tImportRefusalSession session(c.model);
    ASSERT_NE(session.vi, 0u);
    if (*c.channel == '\0') {
      ASSERT_EQ(session.document.find("\"id\": " + std::to_string(c.id) + ","), std::string::npos)
          << "the export leaves the attribute out";
    }
    const std::string text = withFirstElement(session.document, elementOf(c.id, c.name, c.value, c.channel));
    EXPECT_EQ(session.import(text), c.expected);
    if (c.expected == kTaken) {
      ViReal64 taken = 0;
      EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(session.vi, "", c.id, &taken), VI_SUCCESS);
      EXPECT_EQ(taken, std::stod(c.value));
      ViReal64 reading = 0;
      EXPECT_EQ(qxdmmPAL_Read(session.vi, 5000, &reading), VI_SUCCESS);
      continue;
    }
    ViStatus code = 0;
    const std::string said = sessionError(session.vi, code);
    EXPECT_EQ(code, c.expected);
    for (const std::string& words : c.said) EXPECT_NE(said.find(words), std::string::npos) << said;
    session.expectTheConfigurationItHad();
  }
}

// The value of attribute `id` as a document holds it, and whether a user may
// set it: the engine's check of that value as a user's call.
struct tAttributeAsUser {
  std::string value;
  ViStatus check;
};

tAttributeAsUser attributeAsUser(ViSession vi, ViAttr id, ViInt32 type) {
  constexpr ViInt32 kUser = IVI_VAL_DIRECT_USER_CALL;
  switch (type) {
    case IVI_VAL_INT32: {
      ViInt32 v = 0;
      Ivi_GetAttributeViInt32(vi, "", id, 0, &v);
      return {std::to_string(v), Ivi_CheckAttributeViInt32(vi, "", id, kUser, v)};
    }
    case IVI_VAL_INT64: {
      ViInt64 v = 0;
      Ivi_GetAttributeViInt64(vi, "", id, 0, &v);
      return {std::to_string(v), Ivi_CheckAttributeViInt64(vi, "", id, kUser, v)};
    }
    case IVI_VAL_REAL64: {
      ViReal64 v = 0;
      Ivi_GetAttributeViReal64(vi, "", id, 0, &v);
      if (!std::isfinite(v)) v = 0;
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", v);
      return {std::string(text) + (std::strpbrk(text, ".e") == nullptr ? ".0" : ""),
              Ivi_CheckAttributeViReal64(vi, "", id, kUser, v)};
    }
    case IVI_VAL_STRING: {
      ViChar v[4096] = "";
      Ivi_GetAttributeViString(vi, "", id, 0, sizeof v, v);
      return {"\"\"", Ivi_CheckAttributeViString(vi, "", id, kUser, v)};
    }
    case IVI_VAL_BOOLEAN: {
      ViBoolean v = 0;
      Ivi_GetAttributeViBoolean(vi, "", id, 0, &v);
      return {v ? "true" : "false", Ivi_CheckAttributeViBoolean(vi, "", id, kUser, v)};
    }
    case IVI_VAL_SESSION: {
      ViSession v = 0;
      Ivi_GetAttributeViSession(vi, "", id, 0, &v);
      return {std::to_string(v), Ivi_CheckAttributeViSession(vi, "", id, kUser, v)};
    }
    default: {
      ViAddr v = nullptr;
      Ivi_GetAttributeViAddr(vi, "", id, 0, &v);
      return {"0", Ivi_CheckAttributeViAddr(vi, "", id, kUser, v)};
    }
  }
}

// Every attribute of a session that the driver does not list for
// documents, with a value of its kind, is refused naming its place and
// name: as read-only when a user's set would be refused so, else as an
// attribute documents do not carry. Each refusal leaves the configuration
// as it was, and a read works.
TEST(PluginIntegration, EveryAttributeTheDriverDoesNotListIsRefusedSayingWhy) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  for (const char* model : {"Model:V31A;BoardType:PXI", "Model:V22A;BoardType:PXI"}) {
    SCOPED_TRACE(model);
    tImportRefusalSession session(model);
    ASSERT_NE(session.vi, 0u);
    nQXSLGEN300::tGrowableArray<ViInt32> ids;
    ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(session.vi, ids), VI_SUCCESS);
    std::vector<ViInt32> listed;
    for (size_t i = 0; i < ids.size(); ++i) listed.push_back(ids[i]);
    ViInt32 count = 0;
    ASSERT_EQ(Ivi_GetNumAttributes(session.vi, &count), VI_SUCCESS);
    std::vector<ViAttr> all;
    for (ViInt32 i = 1; i <= count; ++i) {
      ViAttr id = 0;
      ASSERT_EQ(Ivi_GetNthAttribute(session.vi, i, &id), VI_SUCCESS);
      all.push_back(id);
    }
    size_t refused = 0;
    for (ViAttr id : all) {
      if (std::find(listed.begin(), listed.end(), static_cast<ViInt32>(id)) != listed.end()) continue;
      const std::string name = attributeName(session.vi, id);
      SCOPED_TRACE(name);
      ViInt32 type = 0;
      ASSERT_EQ(Ivi_GetAttributeType(session.vi, id, &type), VI_SUCCESS);
      const tAttributeAsUser asUser = attributeAsUser(session.vi, id, type);
      const bool readOnly = asUser.check == static_cast<ViStatus>(0xBFFA000Du);
      const std::string text = withFirstElement(session.document, elementOf(id, name, asUser.value));
      EXPECT_EQ(session.import(text),
                readOnly ? static_cast<ViStatus>(0xBFFA000Du) : static_cast<ViStatus>(0xBFFA000Cu));
      ViStatus code = 0;
      const std::string said = sessionError(session.vi, code);
      EXPECT_NE(
          said.find(readOnly ? "The attribute is read-only" : "Attribute configurations do not carry this attribute"),
          std::string::npos)
          << said;
      EXPECT_NE(said.find("Place in the Document: #/attributes/0/id\n"), std::string::npos) << said;
      EXPECT_NE(said.find("Attribute Name: " + name), std::string::npos) << said;
      session.expectTheConfigurationItHad();
      ++refused;
    }
    std::printf("%s: %zu attributes the driver does not list refused\n", model, refused);
    EXPECT_GT(refused, 50u);
  }
}

// ---------------------------------------------------------------- refused imports and reverts

// What the reset before an import changes of what a caller may set, found
// with the driver's own reset rather than a list of ours: on a session of
// their own, every attribute a caller may set is set to the first other
// value the session takes, then the document of a session nobody
// configured is imported.
std::vector<tCallerAttribute> settingsTheResetChanges(const char* driverSetup) {
  const ViSession vi = openSimulated(driverSetup);
  const std::string defaults = exportText(vi);
  const std::vector<tCallerAttribute> settable = callerAttributes(vi, true);
  for (const tCallerAttribute& a : settable) {
    const std::string current = callerValue(vi, a);
    for (const tCallerValue& value : valuesToTry(vi, a)) {
      if (setAsCaller(vi, a.id, value) >= 0 && callerValue(vi, a) != current) break;
    }
  }
  const tCallerView set = callerView(vi);
  EXPECT_EQ(importBuffer(vi, defaults), VI_SUCCESS);
  const tCallerView reset = callerView(vi);
  std::vector<tCallerAttribute> changed;
  for (const tCallerAttribute& a : settable) {
    if (set.at(a.name) != reset.at(a.name)) changed.push_back(a);
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  return changed;
}

// The triggers as a caller reads them: each carrier with the type and the
// terminal text behind it, and the delay and the interval beside them.
std::string triggerView(ViSession vi) {
  const tCallerAttribute attributes[] = {
      {QXDMM_ATTR_TRIGGER_TYPE, IVI_VAL_INT32, "TRIGGER_TYPE"},
      {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, IVI_VAL_STRING, "DIGITAL_TRIGGER_SOURCE"},
      {QXDMM_ATTR_TRIGGER_SOURCE, IVI_VAL_INT32, "TRIGGER_SOURCE"},
      {QXDMM_ATTR_TRIGGER_DELAY, IVI_VAL_REAL64, "TRIGGER_DELAY"},
      {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, IVI_VAL_INT32, "SAMPLE_TRIGGER_TYPE"},
      {QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, IVI_VAL_STRING, "DIGITAL_SAMPLE_TRIGGER"},
      {QXDMM_ATTR_SAMPLE_TRIGGER, IVI_VAL_INT32, "SAMPLE_TRIGGER"},
      {QXDMM_ATTR_SAMPLE_INTERVAL, IVI_VAL_REAL64, "SAMPLE_INTERVAL"},
      {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, IVI_VAL_STRING, "DIGITAL_MEAS_COMPLETE_DEST"},
      {QXDMM_ATTR_MEAS_COMPLETE_DEST, IVI_VAL_INT32, "MEAS_COMPLETE_DEST"},
  };
  std::string view;
  for (const tCallerAttribute& a : attributes) view += a.name + ": " + callerValue(vi, a) + "\n";
  return view;
}

// A trigger a caller sets by its type or its terminal, and another one of
// the same kind that a caller changes it to before a revert.
struct tTriggerForm {
  const char* name;
  ViStatus (*set)(ViSession vi);
  ViStatus (*change)(ViSession vi);
  // Whether a V22A session on its automatic range refuses a read with it.
  bool refusedWithAutoRange;
};

const tTriggerForm kTriggerForms[] = {
    {.name = "a software start trigger",
     .set = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.25); },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig7", 0.0); },
     .refusedWithAutoRange = true},
    {.name = "a digital-edge start trigger",
     .set = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 0.5); },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.0); },
     .refusedWithAutoRange = true},
    {.name = "an immediate start trigger with a delay",
     .set =
         [](ViSession vi) {
           const ViStatus status = qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.75);
           return status < 0 ? status : qxdmmPAL_DisableStartTrigger(vi);
         },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig7", 0.0); },
     .refusedWithAutoRange = false},
    {.name = "a digital-edge sample trigger",
     .set = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig2"); },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); },
     .refusedWithAutoRange = true},
    {.name = "a software sample trigger",
     .set = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig6"); },
     .refusedWithAutoRange = true},
    {.name = "an interval sample trigger",
     .set = [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, 0.01); },
     .change = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); },
     .refusedWithAutoRange = true},
    {.name = "a measurement-complete destination",
     .set =
         [](ViSession vi) {
           return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, "PXI_Trig4");
         },
     .change = [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig5"); },
     .refusedWithAutoRange = false},
    {.name = "the measurement-complete signal exported to a terminal",
     .set = [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig3"); },
     .change = [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig5"); },
     .refusedWithAutoRange = false},
};

const tModel kPxiModels[] = {
    {"PXI_V31A", "Model:V31A;BoardType:PXI", 11728, QX_V31X_LIBRARY_PATH},
    {"PXI_V31B", "Model:V31B;BoardType:PXI", 28938, QX_V31X_LIBRARY_PATH},
    {"PXI_V31C", "Model:V31C;BoardType:PXI", 28886, QX_V31X_LIBRARY_PATH},
    {"PXI_V22A", "Model:V22A;BoardType:PXI", 29527, QX_V22A_LIBRARY_PATH},
};

bool isV22a(const tModel& model) { return std::strcmp(model.library, QX_V22A_LIBRARY_PATH) == 0; }

class TriggerDocument : public ::testing::TestWithParam<tModel> {};

// Every form of trigger a caller sets by its type or terminal comes back
// from an export imported into a new session and from a save reverted after
// a change; the export changes nothing of the session. A V22A session on
// its automatic range refuses a read with the trigger alike in both. A form
// the model does not have is refused and left out.
TEST_P(TriggerDocument, EveryTriggerSetByItsTypeOrTerminalComesBack) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  tTestClockInstalled clock;
  size_t taken = 0;
  for (const tTriggerForm& form : kTriggerForms) {
    SCOPED_TRACE(form.name);
    const ViSession vi = openSimulated(model.driverSetup);
    ASSERT_NE(vi, 0u);
    if (form.set(vi) < 0) {
      std::printf("%s refuses %s\n", model.name, form.name);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      continue;
    }
    ++taken;
    const std::string triggers = triggerView(vi);
    const tCallerView before = callerView(vi);
    const std::string document = exportText(vi);
    EXPECT_EQ(viewDifferences(before, callerView(vi)), "");

    const ViSession imported = openSimulated(model.driverSetup);
    ASSERT_NE(imported, 0u);
    EXPECT_EQ(importBuffer(imported, document), VI_SUCCESS);
    EXPECT_EQ(triggerView(imported), triggers);

    ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);
    ASSERT_EQ(form.change(vi), VI_SUCCESS);
    EXPECT_NE(triggerView(vi), triggers);
    ASSERT_EQ(qxdmmPAL_RevertAttributes(vi), VI_SUCCESS);
    EXPECT_EQ(triggerView(vi), triggers);

    if (isV22a(model)) {
      ViReal64 reading = 0;
      const ViStatus expected = form.refusedWithAutoRange ? QXDMM_ERROR_AUTO_RANGE_WITH_TRIGGER : VI_SUCCESS;
      EXPECT_EQ(qxdmmPAL_Read(vi, 5000, &reading), expected);
      EXPECT_EQ(qxdmmPAL_Read(imported, 5000, &reading), expected);
    }
    EXPECT_EQ(qxdmmPAL_close(imported), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
  EXPECT_GE(taken, 3u);
}

// A carrier set by the user whose terminal text then names no trigger the
// driver knows reads a value that names none: the export leaves it out, so
// that the document imports, and the rest of the configuration comes back.
TEST_P(TriggerDocument, AnExportLeavesOutACarrierWhoseValueNamesNoTrigger) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  // The value of "PXI_Trig1", which every carrier takes on a PXI model.
  constexpr ViInt32 kPxiTrig1 = 112;
  const struct {
    const char* name;
    ViAttr carrier;
    ViStatus (*set)(ViSession vi);
  } cases[] = {
      {"the start trigger", QXDMM_ATTR_TRIGGER_SOURCE,
       [](ViSession vi) {
         const ViStatus status = qxdmmPAL_ConfigureTrigger(vi, kPxiTrig1, 0.5);
         return status < 0 ? status : qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "NoSuchLine", 0.5);
       }},
      {"the sample trigger", QXDMM_ATTR_SAMPLE_TRIGGER,
       [](ViSession vi) {
         const ViStatus status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER, kPxiTrig1);
         return status < 0 ? status : qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "NoSuchLine");
       }},
      {"the measurement-complete destination", QXDMM_ATTR_MEAS_COMPLETE_DEST,
       [](ViSession vi) {
         const ViStatus status = qxdmmPAL_ConfigureMeasCompleteDest(vi, kPxiTrig1);
         return status < 0 ? status : qxdmmPAL_ExportSignal(vi, 1, "NoSuchLine");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ViSession vi = openSimulated(model.driverSetup);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    if (c.set(vi) < 0) {
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      continue;
    }
    const std::string document = exportText(vi);
    EXPECT_FALSE(hasLine(document, "         \"id\": " + std::to_string(c.carrier))) << document;
    const ViSession imported = openSimulated(model.driverSetup);
    ASSERT_NE(imported, 0u);
    EXPECT_EQ(importBuffer(imported, document), VI_SUCCESS);
    ViReal64 range = 0;
    EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(imported, "", QXDMM_ATTR_RANGE, &range), VI_SUCCESS);
    EXPECT_EQ(range, 10.0);
    EXPECT_EQ(qxdmmPAL_close(imported), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// An import resets the configuration first, which writes every carrier's
// trigger back to its default: no trigger counts as set by the user then,
// and the next export is the document imported.
TEST_P(TriggerDocument, ADocumentCarriesNoTriggerTheUserDidNotSet) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  const ViSession vi = openSimulated(model.driverSetup);
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
  const std::string document = exportText(vi);
  ASSERT_EQ(importBuffer(vi, document), VI_SUCCESS);
  const std::string again = exportText(vi);
  EXPECT_EQ(withoutTimeStamp(again), withoutTimeStamp(document));
  for (ViAttr carrier : {QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_SAMPLE_TRIGGER, QXDMM_ATTR_MEAS_COMPLETE_DEST}) {
    EXPECT_FALSE(hasLine(again, "         \"id\": " + std::to_string(carrier))) << again;
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(EveryPxiModel, TriggerDocument, ::testing::ValuesIn(kPxiModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

struct tRestoreModel {
  const char* name;
  const char* driverSetup;
  // Whether the model measures waveforms: its sessions are also tried in
  // that operation mode, which a waveform configuration sets.
  bool waveforms;
};

void PrintTo(const tRestoreModel& model, std::ostream* out) { *out << model.name; }

const tRestoreModel kRestoreModels[] = {
    {.name = "PXI_V31A", .driverSetup = "Model:V31A;BoardType:PXI", .waveforms = true},
    {.name = "PXI_V31C", .driverSetup = "Model:V31C;BoardType:PXI", .waveforms = true},
    {.name = "PXI_V22A", .driverSetup = "Model:V22A;BoardType:PXI", .waveforms = false},
};

// A configuration a caller makes: a waveform configuration or none, then
// attribute values in order.
struct tCallerConfiguration {
  bool waveform = false;
  std::vector<std::pair<tCallerAttribute, tCallerValue>> values;
};

ViSession openConfigured(const tRestoreModel& model, const tCallerConfiguration& configuration) {
  const ViSession vi = openSimulated(model.driverSetup);
  if (configuration.waveform) {
    EXPECT_EQ(qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 100000.0, 100), VI_SUCCESS);
  }
  for (const auto& [attribute, value] : configuration.values) {
    EXPECT_GE(setAsCaller(vi, attribute.id, value), 0) << attribute.name;
  }
  return vi;
}

// Each of `attributes` that reads as in `defaults` is set apart where the
// session takes a value with which it still reads: another value first,
// else the value it has, which then counts as set by the user. A set or a
// read that does not make it into the configuration may have left
// something behind (a mark, a session that no longer reads), so the
// configuration is then made again on a new session.
tCallerConfiguration configurationApart(const tRestoreModel& model, bool waveform, const tCallerView& defaults,
                                        const std::vector<tCallerAttribute>& attributes) {
  tCallerConfiguration configuration;
  configuration.waveform = waveform;
  ViSession vi = openConfigured(model, configuration);
  for (const tCallerAttribute& a : attributes) {
    if (callerReading(vi, a) != defaults.at(a.name)) continue;
    const tCallerValue current = currentValue(vi, a);
    const std::string currentText = callerValue(vi, a);
    std::vector<tCallerValue> values = valuesToTry(vi, a);
    std::erase(values, current);
    values.push_back(current);
    for (const tCallerValue& value : values) {
      const std::string reading = callerReading(vi, a);
      // A set the session refuses changes nothing.
      if (setAsCaller(vi, a.id, value) < 0) continue;
      const bool apart = value == current ? callerReading(vi, a) != reading : callerValue(vi, a) != currentText;
      if (apart && readInItsMode(vi) >= 0) {
        configuration.values.emplace_back(a, value);
        break;
      }
      if (apart || callerReading(vi, a) != reading) {
        EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
        vi = openConfigured(model, configuration);
      }
    }
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  return configuration;
}

// Refused operations that run the reset before an import, or the
// write-back of a refused revert, and what each returns.
const struct tRefusedOperation {
  const char* name;
  ViStatus code;
  ViStatus (*call)(ViSession vi);
} kRefusedOperations[] = {
    {.name = "an import whose last value the session refuses",
     .code = static_cast<ViStatus>(0xBFFA0010u),
     .call =
         [](ViSession vi) {
           return importBuffer(
               vi, withLastElement(exportText(vi), elementOf(QXDMM_ATTR_RANGE, "QXDMM_ATTR_RANGE", "-1e308")));
         }},
    {.name = "an import of a missing document",
     .code = static_cast<ViStatus>(0xBFFA0003u),
     .call = [](ViSession vi) { return qxdmmPAL_ImportAttributeConfigurationFile(vi, "/nonexistent/config.json"); }},
    {.name = "a revert with nothing saved",
     .code = static_cast<ViStatus>(0xBFFA87B6u),
     .call = [](ViSession vi) { return qxdmmPAL_RevertAttributes(vi); }},
};

// A refused import or revert leaves every attribute a caller reads as it
// read, its value and whether the user set it, takes no value queued for
// an external calibration (a read of that attribute takes one), and the
// session reads. The session is configured apart from its defaults in
// every attribute a caller may set that the reset before an import
// changes, as far as the session still reads with it: in the measuring
// mode, and on models with waveforms in the waveform mode too.
class RefusedImport : public ::testing::TestWithParam<tRestoreModel> {};

TEST_P(RefusedImport, LeavesEverySettingACallerReadsAndTheSessionReads) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  const tRestoreModel& model = GetParam();
  tTestClockInstalled clock;
  const std::vector<tCallerAttribute> resetChanges = settingsTheResetChanges(model.driverSetup);
  EXPECT_GT(resetChanges.size(), 40u);
  tCallerView defaults;
  {
    const ViSession vi = openSimulated(model.driverSetup);
    defaults = callerView(vi);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
  std::map<std::string, bool> tried;
  for (const tCallerAttribute& a : resetChanges) tried[a.name] = false;

  for (const bool waveform : {false, true}) {
    if (waveform && !model.waveforms) continue;
    const tCallerConfiguration configuration = configurationApart(model, waveform, defaults, resetChanges);
    for (const tRefusedOperation& operation : kRefusedOperations) {
      SCOPED_TRACE(std::string(waveform ? "waveform mode, " : "") + operation.name);
      const ViSession vi = openConfigured(model, configuration);
      ASSERT_NE(vi, 0u);
      ASSERT_EQ(readInItsMode(vi), VI_SUCCESS);
      tCallerView before = callerView(vi);
      for (const tCallerAttribute& a : resetChanges) {
        if (before.at(a.name) != defaults.at(a.name)) tried[a.name] = true;
      }
      constexpr ViReal64 kQueued[] = {1.25, 2.5};
      for (ViReal64 value : kQueued) {
        ASSERT_EQ(qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, value), VI_SUCCESS);
      }
      // Queued, the values are taken by the reads below; the sets mark the
      // attribute as set by the user.
      std::string& queue = before.at("QXDMM_ATTR_EXTCAL_FORCE_MEAS");
      if (queue.find(", set by the user") == std::string::npos) queue += ", set by the user";

      EXPECT_EQ(operation.call(vi), operation.code);
      for (ViReal64 value : kQueued) {
        ViReal64 taken = 0;
        EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, &taken), VI_SUCCESS);
        EXPECT_EQ(taken, value);
      }
      EXPECT_EQ(viewDifferences(before, callerView(vi)), "");
      EXPECT_EQ(readInItsMode(vi), VI_SUCCESS);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
  std::string untried;
  for (const auto& [name, apart] : tried) untried += apart ? "" : " " + name;
  EXPECT_EQ(untried, "") << "set apart from their defaults in no configuration";
}

INSTANTIATE_TEST_SUITE_P(SimulatedPXI, RefusedImport, ::testing::ValuesIn(kRestoreModels),
                         [](const ::testing::TestParamInfo<tRestoreModel>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- imports that give what the document describes

// The cable-compensation values a measurement of the cables found: data,
// which an import keeps.
constexpr ViAttr kMeasuredCableValues[] = {
    QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE,
    QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE,
    QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE,
    QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE,
};

using tSettingApart = std::pair<tCallerAttribute, tCallerValue>;

// The settings a document may carry (the session's attribute-state table)
// that the family's configuration reset, the driver table's slot, leaves
// reading as a caller set them, found with the reset itself: each is set to
// the first value the session takes that reads otherwise, another value
// before the one it has, and the reset runs. The measured cable values are
// left out. They come back with their values and stay set on the session.
std::vector<tSettingApart> settingsTheResetLeaves(ViSession vi) {
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  EXPECT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
  std::vector<ViAttr> carried;
  for (size_t i = 0; i < ids.size(); ++i) carried.push_back(static_cast<ViAttr>(ids[i]));
  std::erase_if(
      carried, [](ViAttr id) { return std::ranges::find(kMeasuredCableValues, id) != std::end(kMeasuredCableValues); });
  const qxdmmSublibFuncs* table = nullptr;
  EXPECT_EQ(qxdmmPAL::getSublibFuncs(vi, &table), VI_SUCCESS);
  std::vector<tSettingApart> left;
  if (table == nullptr) return left;
  for (const tCallerAttribute& a : callerAttributes(vi, true)) {
    if (std::ranges::find(carried, a.id) == carried.end()) continue;
    const tCallerValue current = currentValue(vi, a);
    std::vector<tCallerValue> values = valuesToTry(vi, a);
    std::erase(values, current);
    values.push_back(current);
    const std::string reading = callerReading(vi, a);
    for (const tCallerValue& value : values) {
      if (setAsCaller(vi, a.id, value) < 0 || callerReading(vi, a) == reading) continue;
      EXPECT_EQ(table->resetConfigurationAttributes(vi), VI_SUCCESS) << a.name;
      if (callerReading(vi, a) != reading) left.emplace_back(a, value);
      break;
    }
  }
  return left;
}

// An import gives the session what the document describes: a session whose
// settings the family's reset leaves are all apart from their defaults
// imports the document of a session whose user configured only the
// measurement, and reads, attribute for attribute, as a fresh session that
// imported the same document, exports what it exports and measures alike.
class ImportFromTheDefaults : public ::testing::TestWithParam<tModel> {};

TEST_P(ImportFromTheDefaults, LeavesNothingTheDocumentDoesNotCarry) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  tTestClockInstalled clock;
  // A model with capacitance measures it: its LC settings then count.
  const struct {
    ViInt32 function;
    ViReal64 range;
  } measurements[] = {{QXDMM_VAL_DC_VOLTS, 10.0}, {QXDMM_VAL_CAPACITANCE, 1e-4}};
  for (const auto& [function, range] : measurements) {
    const ViSession source = openSimulated(model.driverSetup);
    const ViStatus configured = qxdmmPAL_ConfigureMeasurement(source, function, range, 5.5);
    const std::string document = exportText(source);
    EXPECT_EQ(qxdmmPAL_close(source), VI_SUCCESS);
    if (function == QXDMM_VAL_CAPACITANCE && configured == IVI_ERROR_FUNCTION_NOT_SUPPORTED) continue;
    ASSERT_EQ(configured, VI_SUCCESS);
    SCOPED_TRACE(function == QXDMM_VAL_DC_VOLTS ? "DC volts" : "capacitance");

    const ViSession apart = openSimulated(model.driverSetup);
    const std::vector<tSettingApart> left = settingsTheResetLeaves(apart);
    // Listed for the record; at least the absolute resolution and the
    // measurement-complete destination, which read other attributes.
    std::string names;
    for (const auto& [a, value] : left) names += " " + a.name;
    std::printf("%s: the reset leaves%s\n", model.name, names.c_str());
    EXPECT_GE(left.size(), 2u);
    const ViSession fresh = openSimulated(model.driverSetup);
    ASSERT_EQ(importBuffer(apart, document), VI_SUCCESS);
    ASSERT_EQ(importBuffer(fresh, document), VI_SUCCESS);
    EXPECT_EQ(viewDifferences(attributeView(fresh), attributeView(apart)), "");
    EXPECT_EQ(withoutTimeStamp(exportText(apart)), withoutTimeStamp(exportText(fresh)));
    EXPECT_EQ(readReport(apart), readReport(fresh));
    EXPECT_EQ(qxdmmPAL_close(apart), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_close(fresh), VI_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ImportFromTheDefaults, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

// The automatic aperture a measurement configuration writes is no aperture
// the user chose, also after the user set one in power-line cycles: the
// document does not carry it, and a session that imports the document
// measures with the period of the session that exported it.
TEST_P(RoundTrip, TheAutomaticApertureOfAConfigurationTravelsAsAutomatic) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  tTestClockInstalled clock;
  const ViSession source = openSimulated(model.driverSetup);
  ASSERT_EQ(
      qxdmmPAL_SetAttributeViInt32(source, "", QXDMM_ATTR_APERTURE_TIME_UNITS, QXDMM_VAL_APERTURE_POWER_LINE_CYCLES),
      VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_SetAttributeViReal64(source, "", QXDMM_ATTR_APERTURE_TIME, 2.0), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(source, QXDMM_VAL_2_WIRE_RES, 1000.0, 5.5), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(source, "", QXDMM_ATTR_APERTURE_TIME), VI_FALSE);
  ViReal64 exported = 0;
  ASSERT_EQ(qxdmmPAL_GetMeasurementPeriod(source, &exported), VI_SUCCESS);
  const std::string document = exportText(source);
  EXPECT_FALSE(hasLine(document, "         \"id\": " + std::to_string(QXDMM_ATTR_APERTURE_TIME))) << document;
  EXPECT_EQ(qxdmmPAL_close(source), VI_SUCCESS);

  const ViSession target = openSimulated(model.driverSetup);
  ASSERT_EQ(importBuffer(target, document), VI_SUCCESS);
  ViReal64 imported = 0;
  ASSERT_EQ(qxdmmPAL_GetMeasurementPeriod(target, &imported), VI_SUCCESS);
  EXPECT_EQ(imported, exported);
  EXPECT_EQ(qxdmmPAL_close(target), VI_SUCCESS);
}

// The view without the marks of what documents do not carry: an import
// leaves those as it finds them, or as the writes of what it carries leave
// them.
tCallerView carriedView(const tCallerView& view) {
  tCallerView carried = view;
  for (const nQXDMM220::tUncarriedAttribute& a : nQXDMM220::kUncarriedAttributes) {
    const auto found = carried.find(a.name);
    if (found == carried.end()) continue;
    const size_t mark = found->second.find(", set by the user");
    if (mark != std::string::npos) found->second.erase(mark);
  }
  return carried;
}

// A function and an operation mode that do not fit, each set directly after
// a configuration of the other mode: the read says what to change, and the
// export imports into a fresh session and into the session after a reset,
// which then read as the session did, what documents carry with its marks,
// and export the same document.
TEST(PluginIntegration, AFunctionOfTheOtherModeReadsWhatToChangeAndItsDocumentImports) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  qxtest::installAllFirmware();
  tTestClockInstalled clock;
  const struct {
    const char* what;
    ViStatus (*configure)(ViSession vi);
    ViAttr attribute;
    ViInt32 value;
    const char* remedy;
  } sequences[] = {
      {.what = "a waveform configuration, then the multimeter mode",
       .configure = [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, 1003, 10.0, 1e5, 1000); },
       .attribute = QXDMM_ATTR_OPERATION_MODE,
       .value = QXDMM_VAL_OPERATION_MULTIMETER,
       .remedy = "QXDMM_ATTR_FUNCTION holds a waveform function, which only the waveform mode measures: set "
                 "QXDMM_ATTR_OPERATION_MODE to 1"},
      {.what = "a DC-volt configuration, then the waveform mode",
       .configure = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5); },
       .attribute = QXDMM_ATTR_OPERATION_MODE,
       .value = QXDMM_VAL_OPERATION_WAVEFORM,
       .remedy = "QXDMM_ATTR_FUNCTION holds a function the waveform mode does not measure: set "
                 "QXDMM_ATTR_OPERATION_MODE to 0"},
      {.what = "a DC-volt configuration, then a waveform's voltage",
       .configure = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5); },
       .attribute = QXDMM_ATTR_FUNCTION,
       .value = QXDMM_VAL_WAVEFORM_VOLTAGE,
       .remedy = "QXDMM_ATTR_FUNCTION holds a waveform function, which only the waveform mode measures: set "
                 "QXDMM_ATTR_OPERATION_MODE to 1"},
  };
  for (const char* setup : {"Model:V31A;BoardType:PXI", "Model:V31B;BoardType:PXI", "Model:V31C;BoardType:PXI"}) {
    for (const auto& sequence : sequences) {
      SCOPED_TRACE(std::string(setup) + ", " + sequence.what);
      const ViSession vi = openSimulated(setup);
      ASSERT_NE(vi, 0u);
      ASSERT_EQ(sequence.configure(vi), VI_SUCCESS);
      ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", sequence.attribute, sequence.value), VI_SUCCESS);
      ViStatus code = 0;
      EXPECT_EQ(readInItsMode(vi), IVI_ERROR_INVALID_VALUE);
      const std::string refusal = sessionError(vi, code);
      EXPECT_NE(refusal.find(sequence.remedy), std::string::npos) << refusal;
      const std::string document = exportText(vi);
      const tCallerView view = carriedView(callerView(vi));

      const ViSession fresh = openSimulated(setup);
      ASSERT_NE(fresh, 0u);
      EXPECT_EQ(importBuffer(fresh, document), VI_SUCCESS) << sessionError(fresh, code);
      EXPECT_EQ(viewDifferences(view, carriedView(callerView(fresh))), "");
      EXPECT_EQ(withoutTimeStamp(exportText(fresh)), withoutTimeStamp(document));
      EXPECT_EQ(qxdmmPAL_close(fresh), VI_SUCCESS);

      ASSERT_EQ(qxdmmPAL_reset(vi), VI_SUCCESS) << sessionError(vi, code);
      EXPECT_EQ(importBuffer(vi, document), VI_SUCCESS) << sessionError(vi, code);
      EXPECT_EQ(viewDifferences(view, carriedView(callerView(vi))), "");
      EXPECT_EQ(withoutTimeStamp(exportText(vi)), withoutTimeStamp(document));
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// Sessions on the fake V31x family library, found through the loader's
// search path, its records and scripted results fresh for each test.
class PluginOnFakeFamily : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake20.loaded());
    fake20.reset();
    qxpalu_test::setLibrarySearchPath({qxtest::tFakeFamily::directory()});
  }
  void TearDown() override {
    fake20.reset();
    qxpalu_test::resetLibrarySearchPath();
    if (!folder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }

  // A session on the fake and a new folder for its documents, removed with
  // what it holds when the test ends.
  ViSession openWithFolder() {
    std::string pattern = "/tmp/qxauxintegrationXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 0;
    folder = pattern;
    return openSimulated("Model:V31A;BoardType:PXI");
  }

  qxtest::tFakeFamily fake20{"qxdmm20"};
  std::string folder;
};

TEST_F(PluginOnFakeFamily, TheFamilyResetsTheConfigurationBeforeAnImportNotBeforeARevert) {
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  std::string text = exportText(vi);
  ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);

  uint32_t resets = fake20.calls(kResetConfigurationSlot);
  ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str()),
            VI_SUCCESS);
  EXPECT_EQ(fake20.calls(kResetConfigurationSlot), resets + 1);
  ASSERT_EQ(qxdmmPAL_RevertAttributes(vi), VI_SUCCESS);
  EXPECT_EQ(fake20.calls(kResetConfigurationSlot), resets + 1);
  // An import that fails has reset all the same; the engine puts back what
  // the reset changed, without resetting again.
  EXPECT_EQ(qxdmmPAL_ImportAttributeConfigurationFile(vi, "/nonexistent/config.json"),
            static_cast<ViStatus>(0xBFFA0003u));
  EXPECT_EQ(fake20.calls(kResetConfigurationSlot), resets + 2);

  // A failed reset fails the import.
  fake20.control().results[kResetConfigurationSlot] = static_cast<ViStatus>(0xBFFA4006u);
  EXPECT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str()),
            static_cast<ViStatus>(0xBFFA4006u));
  EXPECT_EQ(fake20.calls(kResetConfigurationSlot), resets + 3);
  fake20.reset();
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The import/export session holds the ids a family lists in the session's
// attribute-state table; a listed id the session has no attribute for fails
// the open with the import/export session's 0xBFFA000C and leaves nothing.
TEST_F(PluginOnFakeFamily, TheFamilysListedIdsMakeTheSessionAndAMissingOneFailsTheOpen) {
  fake20.control().attributeSet = qxtest::kFakeSetV31A;
  fake20.control().listThroughTable = true;

  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(attributeCount(exportText(vi)), 0u);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", ids[0], 0, 3), VI_SUCCESS);
  std::string text = exportText(vi);
  EXPECT_EQ(attributeCount(text), 1u) << text;
  EXPECT_TRUE(hasLine(text, "         \"id\": " + std::to_string(ids[0]))) << text;
  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);

  constexpr ViAttr kMissingId = 1150999;
  fake20.control().listedMissingId = kMissingId;
  ViUInt32 liveSessions = qxivi_testLiveSessionCount();
  uint32_t closes = fake20.calls(12);
  ASSERT_EQ(Ivi_ClearErrorInfo(VI_NULL), VI_SUCCESS);
  vi = 77;
  EXPECT_EQ(
      qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI", &vi),
      IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(vi, 0u);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  ViChar description[1024] = "";
  ASSERT_EQ(Ivi_GetErrorInfo(VI_NULL, &primary, &secondary, description), VI_SUCCESS);
  EXPECT_EQ(primary, IVI_ERROR_INVALID_ATTRIBUTE);
  // The driver-side session was closed and the IVI session disposed.
  EXPECT_EQ(fake20.calls(12), closes + 1);
  EXPECT_EQ(qxivi_testLiveSessionCount(), liveSessions);

  // Nothing is left behind: the next open works.
  fake20.control().listedMissingId = 0;
  vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The error text of a failed export names the file and the system's reason,
// in the words of the drivers' translator (on this program's library path).
TEST_F(PluginOnFakeFamily, AFailedExportsTextGivesTheSystemsReason) {
  ViSession vi = openWithFolder();
  ASSERT_NE(vi, 0u);
  const std::string path = folder + "/missing/config.json";

  EXPECT_EQ(qxdmmPAL_ExportAttributeConfigurationFile(vi, path.c_str()), static_cast<ViStatus>(0xBFFA0004u));
  ViStatus code = 0;
  const std::string text = sessionError(vi, code);
  EXPECT_EQ(code, static_cast<ViStatus>(0xBFFA0004u));
  EXPECT_NE(text.find("File Path: " + path), std::string::npos) << text;
  EXPECT_NE(text.find("System Error: No such file or directory"), std::string::npos) << text;

  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// A path that names a folder, a device or a socket: the text says what the
// path names, in the words of the drivers' translator.
TEST_F(PluginOnFakeFamily, APathThatNamesNoFileSaysWhatItNames) {
  ViSession vi = openWithFolder();
  ASSERT_NE(vi, 0u);
  const std::string socketPath = folder + "/socket";
  const int listening = qxtest::bindUnixSocket(socketPath);
  ASSERT_GE(listening, 0);

  const std::string read =
      "The file could not be read. If a system error follows, check that the file exists and "
      "that you may read it.\n\n";
  const std::string written =
      "The file could not be written. If a system error follows, check that its folder "
      "exists and that you may write there.\n\n";
  struct tCase {
    bool import;
    std::string path;
    std::string named;
  };
  const tCase cases[] = {
      {true, folder, "The path names a folder, not a file."},
      {true, "/dev/null", "The path names a device, not a file."},
      {true, socketPath, "The path names a socket, not a file."},
      {false, socketPath, "The path names a socket, not a file."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE((c.import ? "import of " : "export to ") + c.path);
    const ViStatus expected = static_cast<ViStatus>(c.import ? 0xBFFA0003u : 0xBFFA0004u);
    EXPECT_EQ(c.import ? qxdmmPAL_ImportAttributeConfigurationFile(vi, c.path.c_str())
                       : qxdmmPAL_ExportAttributeConfigurationFile(vi, c.path.c_str()),
              expected);
    ViStatus code = 0;
    const std::string text = sessionError(vi, code);
    EXPECT_EQ(code, expected);
    EXPECT_EQ(text.rfind(c.import ? read : written, 0), 0u) << text;
    EXPECT_NE(text.find(c.named + "\nFile Path: " + c.path), std::string::npos) << text;
    EXPECT_EQ(text.find("System Error"), std::string::npos) << text;
  }

  close(listening);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// A document another program keeps locked: after the wait the text says
// that another program holds it and that the export works once it has
// finished, and gives no advice that leads elsewhere.
TEST_F(PluginOnFakeFamily, AnExportHeldUpByAnotherProgramsLockSaysSo) {
  ViSession vi = openWithFolder();
  ASSERT_NE(vi, 0u);
  const std::string path = folder + "/config.json";
  const std::string second = folder + "/second.json";
  std::FILE* file = std::fopen(path.c_str(), "we");
  ASSERT_NE(file, nullptr);
  std::fputs("{}", file);
  std::fclose(file);
  // A second name: the export writes in place, under a lock.
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  const int holder = qxtest::holdWholeFileLock(path.c_str(), F_WRLCK);
  ASSERT_GE(holder, 0);

  EXPECT_EQ(qxdmmPAL_ExportAttributeConfigurationFile(vi, path.c_str()), static_cast<ViStatus>(0xBFFA0004u));
  ViStatus code = 0;
  const std::string text = sessionError(vi, code);
  EXPECT_EQ(code, static_cast<ViStatus>(0xBFFA0004u));
  EXPECT_EQ(text.rfind("The file could not be written. If a system error follows, check that its folder exists and "
                       "that you may write there.\n\nAnother program holds the document. The export will work once "
                       "that program has finished with it.\nFile Path: " +
                           path,
                       0),
            0u)
      << text;
  EXPECT_EQ(text.find("System Error"), std::string::npos) << text;

  close(holder);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
