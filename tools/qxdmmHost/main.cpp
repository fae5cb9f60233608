// qxdmm_host: a host program in place of the outside multimeter driver that
// loads the plug-in. It opens a session, configures a measurement, reads one
// value and a multi-point array, prints them and closes the session.
//
// It follows the user's locale, so resource names and texts may hold any
// character the locale can represent.
//
// Exit status: 0 when every step succeeded, 1 after a failure (printed with
// the plug-in's error text), 2 for a bad command line.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "qxdmmPAL.h"
#include "qxivi/attributes.h"
#include "qxivi/engine.h"
#include "qxneutral/asciiCase.h"
#include "qxsysapi/testing.h"

namespace {

constexpr char kDefaultResource[] = "Dev1";
constexpr char kDefaultOptions[] = "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI";
constexpr size_t kErrorTextSize = 1024;

// What the command line sets, with the values a run without options uses. The default options ask
// for simulation, so the program runs with no hardware.
struct tSettings {
  std::string resource = kDefaultResource;
  std::string options = kDefaultOptions;
  ViInt32 function = qxdmm::kFunctionDCVolts;
  ViReal64 range = 10.0;
  ViReal64 resolution = 5.5;
  ViInt32 points = 5;
  ViInt32 maximumTime = qxdmm::kMaximumTimeAutomatic;
  bool reset = false;
  std::vector<qxsysapi_test::tDevice> devices;
};

struct tUnit {
  ViInt32 function;
  const char* unit;
};

// The unit of a reading by measurement function.
constexpr tUnit kUnits[] = {
    {qxdmm::kFunctionDCVolts, "V"},
    {qxdmm::kFunctionACVolts, "V"},
    {qxdmm::kFunctionDCCurrent, "A"},
    {qxdmm::kFunctionACCurrent, "A"},
    {qxdmm::kFunctionTwoWireResistance, "Ohm"},
    {qxdmm::kFunctionFourWireResistance, "Ohm"},
    {qxdmm::kFunctionFrequency, "Hz"},
    {qxdmm::kFunctionPeriod, "s"},
    {qxdmm::kFunctionACPlusDCVolts, "V"},
    {qxdmm::kFunctionACPlusDCCurrent, "A"},
    {qxdmm::kFunctionTemperature, "deg C"},
    {qxdmm::kFunctionDiodeAlias, "V"},
    {qxdmm::kFunctionACVoltsDCCoupled, "V"},
    {qxdmm::kFunctionDiode, "V"},
    {qxdmm::kFunctionCapacitance, "F"},
    {qxdmm::kFunctionInductance, "H"},
    {qxdmm::kFunctionDeviceTemperature, "deg C"},
};

// Searches the table in order. A function it does not list gives an empty text, not an error,
// because --function accepts numbers outside the table; the readings are then printed without a
// unit.
const char* unitOf(ViInt32 function) {
  for (const tUnit& u : kUnits) {
    if (u.function == function) return u.unit;
  }
  return "";
}

void usage(FILE* out) {
  std::fprintf(out,
               "usage: qxdmm_host [options]\n"
               "Opens a multimeter session through the plug-in, measures and closes it.\n"
               "  --resource NAME      resource name (default \"%s\")\n"
               "  --options TEXT       option string (default \"%s\")\n"
               "  --function N         measurement function (default 1, DC volts)\n"
               "  --range VALUE        range (default 10.0)\n"
               "  --resolution DIGITS  resolution in digits (default 5.5)\n"
               "  --points N           points of the multi-point read, 1..10000 (default 5)\n"
               "  --time MS            maximum time of each read in ms, -1 for none (default -1)\n"
               "  --reset              opens the session with a reset, which loads a V31x\n"
               "                       device's signal-processor firmware\n"
               "  --device ALIAS:PRODUCT[:SERIAL]\n"
               "                       adds a present device to the system configuration;\n"
               "                       no hardware stands behind it, so it needs Simulate=1\n"
               "  --help               this text\n",
               kDefaultResource, kDefaultOptions);
}

// Accepts text only when all of it is a number within low..high, both ends included. Base 0 lets
// the prefix choose the base: "16", "0x10" and "020" all give 16. On failure out keeps its value.
bool parseLong(const char* text, long low, long high, long& out) {
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 0);
  // end == text catches text without digits, *end catches trailing characters such as "5x", and
  // errno catches values beyond long, which strtol clamps to its limits. errno must be cleared
  // beforehand because strtol never resets it.
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

// Reads the decimal point of the locale that main has set, so a locale with a decimal comma takes
// "5,5" and stops at the point of "5.5", which is then refused as trailing text.
bool parseDouble(const char* text, double& out) {
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0') return false;
  out = value;
  return true;
}

// Splits ALIAS:PRODUCT[:SERIAL] at its first two colons; later colons stay in the serial number.
// "Dev2:0x2DD0:1A" gives alias Dev2, product 11728 and serial 1A. A missing or empty alias or a
// bad product fails before the device is touched.
bool parseDevice(const std::string& text, qxsysapi_test::tDevice& device) {
  size_t first = text.find(':');
  if (first == std::string::npos || first == 0) return false;
  size_t second = text.find(':', first + 1);
  // Without a second colon the product runs to the end of the text.
  std::string product = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  long number = 0;
  if (!parseLong(product.c_str(), 1, 0x7FFFFFFF, number)) return false;
  device.alias = text.substr(0, first);
  device.productNumber = static_cast<uint32_t>(number);
  device.serialNumber = second == std::string::npos ? "0" : text.substr(second + 1);
  // An identity of its own for every alias.
  for (size_t i = 0; i < device.alias.size(); ++i) device.guid[i % 16] ^= static_cast<uint8_t>(device.alias[i] + i);
  // Mixes in only the low byte of the product number; 0x2DD0 contributes 0xD0.
  device.guid[15] ^= static_cast<uint8_t>(number);
  return true;
}

// The result is a view into the argument's characters and must not outlive them. For " 1 " both
// the first and the last non-blank are at 1, so the length is 1 - 1 + 1 = 1.
std::string_view trimmed(std::string_view text) {
  const char* const blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Whether the option string opens a simulated session: its last "Simulate"
// item, names and values read without regard to case, is 1 or true.
bool asksForSimulation(std::string_view options) {
  // Stays false without a Simulate item; each later one overwrites it, so "Simulate=1,Simulate=0"
  // ends as false.
  bool simulate = false;
  while (true) {
    size_t comma = options.find(',');
    // In the last item comma is npos, and substr then takes all that is left.
    std::string_view item = options.substr(0, comma);
    size_t equals = item.find('=');
    // The name ends at the first equals sign. In "DriverSetup=Model:V31A;BoardType:PXI" it is
    // DriverSetup, so the item is passed over whatever its value holds.
    if (equals != std::string_view::npos &&
        qxneutral::equalsAsciiCaseless(trimmed(item.substr(0, equals)), "Simulate")) {
      std::string_view value = trimmed(item.substr(equals + 1));
      simulate = value == "1" || qxneutral::equalsAsciiCaseless(value, "true");
    }
    if (comma == std::string_view::npos) return simulate;
    // Each pass drops at least the comma, so the loop ends. A trailing comma leaves one empty
    // item, which has no equals sign and changes nothing.
    options.remove_prefix(comma + 1);
  }
}

// 0 when the command line is good, 2 otherwise; 1 asks for the help text.
int parseArguments(int argc, char** argv, tSettings& settings) {
  // Reads from left to right. A repeated option replaces the earlier value, except --device, which
  // adds one more device. Help ends the reading at once, but an error before it is reported first.
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") return 1;
    if (option == "--reset") {
      settings.reset = true;
      continue;
    }
    // The options handled above take no value; whatever gets here needs one, so this test comes
    // before the name is looked up.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "qxdmm_host: %s needs a value\n", option.c_str());
      return 2;
    }
    // Takes the next argument whatever it looks like, so "--time -1" works although the value
    // begins with a dash.
    const char* value = argv[++i];
    long number = 0;
    bool good = true;
    if (option == "--resource") {
      settings.resource = value;
    } else if (option == "--options") {
      settings.options = value;
    } else if (option == "--function") {
      // On failure number is still 0 and gets stored, but the return of 2 below keeps main from
      // using the settings.
      good = parseLong(value, -0x7FFFFFFF, 0x7FFFFFFF, number);
      settings.function = static_cast<ViInt32>(number);
    } else if (option == "--range") {
      good = parseDouble(value, settings.range);
    } else if (option == "--resolution") {
      good = parseDouble(value, settings.resolution);
    } else if (option == "--points") {
      good = parseLong(value, 1, 10000, number);
      settings.points = static_cast<ViInt32>(number);
    } else if (option == "--time") {
      good = parseLong(value, qxdmm::kMaximumTimeAutomatic, qxdmm::kLongestMaximumTime, number);
      settings.maximumTime = static_cast<ViInt32>(number);
    } else if (option == "--device") {
      qxsysapi_test::tDevice device;
      good = parseDevice(value, device);
      if (good) settings.devices.push_back(device);
    } else {
      std::fprintf(stderr, "qxdmm_host: unknown option %s\n", option.c_str());
      return 2;
    }
    if (!good) {
      std::fprintf(stderr, "qxdmm_host: bad value for %s: %s\n", option.c_str(), value);
      return 2;
    }
  }
  // A session without simulation asks the driver framework for the device,
  // which knows only real hardware.
  if (!settings.devices.empty() && !asksForSimulation(settings.options)) {
    // Tested after the whole command line is read, so --device may stand before or after
    // --options.
    std::fprintf(stderr,
                 "qxdmm_host: --device needs Simulate=1 in --options: the device is added to the system "
                 "configuration only, no hardware stands behind it, so only a simulated session can open it\n");
    return 2;
  }
  return 0;
}

// Prints a failed step with the plug-in's text of the session's (or the
// thread's) error information.
void printError(const char* step, ViStatus status, ViSession vi) {
  // Starts empty, so the message ends with a blank line if the plug-in supplies no text.
  char text[kErrorTextSize] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, sizeof text, text);
  // Prints the status the failed step returned; the code fetched with the text is not shown.
  std::fprintf(stderr, "qxdmm_host: %s failed: 0x%08X\n%s\n", step, static_cast<unsigned>(status), text);
}

// The model of the session: the instrument model when the driver has one,
// else board type and model of the driver setup.
std::string modelOf(ViSession vi) {
  char text[256] = "";
  // An empty model text is treated like a failed read and leads to the driver setup.
  if (Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_INSTRUMENT_MODEL, 0, sizeof text, text) >= 0 && text[0] != '\0') {
    return text;
  }
  // Drops error information the read above may have left, so that a later printError does not show
  // it for another step.
  Ivi_ClearErrorInfo(vi);
  if (Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_DRIVER_SETUP, 0, sizeof text, text) < 0) return "unknown";
  std::string setup = text;
  // Returns what stands between "tag:" and the next semicolon. In "Model:V31A;BoardType:PXI" the
  // tag Model is at 0, so the value begins at 6 and ends before 10: V31A. BoardType is at 11, its
  // value begins at 21 and, with no semicolon after it, substr stops at the end: PXI. Together
  // they become "PXI-V31A".
  auto valueOf = [&setup](const std::string& tag) {
    size_t at = setup.find(tag + ":");
    if (at == std::string::npos) return std::string();
    size_t begin = at + tag.size() + 1;
    return setup.substr(begin, setup.find(';', begin) - begin);
  };
  std::string model = valueOf("Model");
  std::string board = valueOf("BoardType");
  if (model.empty()) return "unknown";
  return board.empty() ? model : board + "-" + model;
}

// Runs the steps in order, each only while status is not negative; step names the one last tried,
// for the error message. Once a session is open, every path reaches the close.
int run(const tSettings& settings) {
  // Devices must be present before the session is opened, since the resource name may refer to one
  // of them.
  for (const qxsysapi_test::tDevice& device : settings.devices) qxsysapi_test::addDevice(device);

  ViSession vi = 0;
  ViStatus status = qxdmmPAL_InitWithOptions(settings.resource.c_str(), VI_FALSE, settings.reset ? VI_TRUE : VI_FALSE,
                                             settings.options.c_str(), &vi);
  // Negative statuses are failures; positive ones are warnings and let the run go on. No session
  // came into being, so the error is asked for with handle 0 and there is nothing to close.
  if (status < 0) {
    printError("qxdmmPAL_InitWithOptions", status, 0);
    return 1;
  }
  const char* unit = unitOf(settings.function);
  std::printf("Model: %s\n", modelOf(vi).c_str());

  const char* step = "qxdmmPAL_ConfigureMeasurement";
  status = qxdmmPAL_ConfigureMeasurement(vi, settings.function, settings.range, settings.resolution);
  ViReal64 reading = 0;
  if (status >= 0) {
    step = "qxdmmPAL_Read";
    status = qxdmmPAL_Read(vi, settings.maximumTime, &reading);
  }
  if (status >= 0) {
    std::printf("Reading: %.9g %s\n", reading, unit);
    step = "Ivi_SetAttributeViInt32 (sample count)";
    // Written with the direct-user-call flag, as a caller's write.
    status =
        Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_SAMPLE_COUNT, qxdmm::kOptionDirectUserCall, settings.points);
  }
  // Holds exactly the number of points passed to the read as its array size; parseArguments keeps
  // that within 1..10000.
  std::vector<ViReal64> values(static_cast<size_t>(settings.points));
  ViInt32 actual = 0;
  if (status >= 0) {
    step = "qxdmmPAL_ReadMultiPoint";
    status = qxdmmPAL_ReadMultiPoint(vi, settings.maximumTime, settings.points, values.data(), &actual);
  }
  if (status >= 0) {
    std::printf("Multi-point (%d):", static_cast<int>(actual));
    // Prints as many values as the plug-in reports, which may be fewer than were asked for.
    for (ViInt32 i = 0; i < actual; ++i) std::printf(" %.9g", values[static_cast<size_t>(i)]);
    std::printf(" %s\n", unit);
  } else {
    // Must come before the close, since the error text is fetched through the session.
    printError(step, status, vi);
  }
  int exitCode = status < 0 ? 1 : 0;
  ViStatus closed = qxdmmPAL_close(vi);
  if (closed < 0) {
    // The handle is not used again after the close, so the error is asked for with handle 0.
    printError("qxdmmPAL_close", closed, 0);
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the arguments are parsed because parseDouble depends on it. When it fails, the C
  // locale of program start stays in force and the program goes on.
  if (std::setlocale(LC_ALL, "") == nullptr) {
    std::fprintf(stderr, "qxdmm_host: the locale the environment names is not available; using the C locale\n");
  }
  tSettings settings;
  int parsed = parseArguments(argc, argv, settings);
  if (parsed == 1) {
    usage(stdout);
    return 0;
  }
  if (parsed != 0) {
    usage(stderr);
    return 2;
  }
  return run(settings);
}
