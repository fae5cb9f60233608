// The one list of the public attributes a caller may set that documents do
// not carry (driverCommon/uncarriedAttributes.h), held against the sessions
// of every model, the attributes an export writes (the attribute-state
// table's ids, which the plug-in hands the import/export library) and the
// README, which names each.
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driverCommon/uncarriedAttributes.h"
#include "privateObjects.h"
#include "qxslgen/tGrowableArray.h"
#include "realFamily.h"

namespace fronttest {
namespace {

using nQXDMM220::kUncarriedAttributes;
using nQXDMM220::tUncarried;
using nQXDMM220::tUncarriedAttribute;

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every attribute the public header defines, by name.
std::map<std::string, ViAttr> publicAttributes() {
  const std::string header = fileText(QX_SOURCE_ROOT "/qxdmmPAL/include/qxdmmPALAttributes.h");
  const std::regex definition(R"re(#define (QXDMM_ATTR_\w+) \(\(ViAttr\)(\d+)\))re");
  std::map<std::string, ViAttr> found;
  for (std::sregex_iterator it(header.begin(), header.end(), definition), end; it != end; ++it) {
    found[(*it)[1].str()] = static_cast<ViAttr>(std::stoul((*it)[2].str()));
  }
  return found;
}

// The bullets of the README's list of attributes no document carries, each
// with its continuation lines joined, by the attribute it names first.
std::map<std::string, std::string> readmeList() {
  std::istringstream readme(fileText(QX_SOURCE_ROOT "/README.md"));
  std::map<std::string, std::string> bullets;
  const std::regex first(R"re(^- `(QXDMM_ATTR_\w+)`)re");
  bool inSection = false;
  std::string line;
  std::string named;
  while (std::getline(readme, line)) {
    if (line.rfind("## ", 0) == 0) {
      if (inSection) break;
      inSection = line == "## Configuration export and import";
      continue;
    }
    if (!inSection) continue;
    std::smatch match;
    if (std::regex_search(line, match, first)) {
      named = match[1].str();
      bullets[named] = line;
    } else if (!named.empty() && line.rfind("  ", 0) == 0) {
      bullets[named] += " " + line.substr(2);
    } else if (!named.empty()) {
      break;
    }
  }
  return bullets;
}

const tUncarriedAttribute* listed(ViAttr id) {
  for (const tUncarriedAttribute& a : kUncarriedAttributes) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

class UncarriedAttributes : public RealFamily {};

// On every model, an attribute of the public header that a caller may set is
// carried by an export or listed, and a listed one is carried by none: its
// carrier is, where it has one. Every listed one is settable on some model,
// under the name and id the header gives it.
TEST_F(UncarriedAttributes, AreTheSettableAttributesNoExportWrites) {
  const std::map<std::string, ViAttr> header = publicAttributes();
  ASSERT_GT(header.size(), 80u);
  std::set<ViAttr> settableSomewhere;
  for (const tModel& model : {kV31aModel, kV31bModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    nQXSLGEN300::tGrowableArray<ViInt32> ids;
    ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
    std::set<ViAttr> carried;
    for (size_t i = 0; i < ids.size(); ++i) carried.insert(static_cast<ViAttr>(ids[i]));
    for (const auto& [name, id] : header) {
      ViInt32 flags = 0;
      if (Ivi_GetAttributeFlags(vi, id, &flags) < 0) continue;
      const bool settable = (flags & (IVI_VAL_NOT_SUPPORTED | IVI_VAL_NOT_WRITABLE | IVI_VAL_NOT_USER_WRITABLE)) == 0;
      const tUncarriedAttribute* entry = listed(id);
      if (settable) settableSomewhere.insert(id);
      if (settable && entry == nullptr) {
        EXPECT_EQ(carried.count(id), 1u) << name << " is neither carried nor listed";
      }
      if (entry == nullptr) continue;
      // A trigger type or terminal text may come to be carried itself.
      if (entry->kind == tUncarried::kThroughCarrier) {
        EXPECT_EQ(carried.count(entry->carrier), 1u) << name << ": its carrier is not carried";
      } else {
        EXPECT_EQ(carried.count(id), 0u) << name << " is listed, but carried";
      }
    }
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
  for (const tUncarriedAttribute& a : kUncarriedAttributes) {
    EXPECT_EQ(settableSomewhere.count(a.id), 1u) << a.name << " is listed, but no model lets a caller set it";
    const auto named = header.find(a.name);
    EXPECT_TRUE(named != header.end() && named->second == a.id) << a.name << " is not the header's";
  }
}

// The README names exactly the listed attributes, one bullet each, and says
// of each what the list says: the carrier it follows, or that the driver
// sets it again, or neither.
TEST_F(UncarriedAttributes, AreWhatTheReadmeNames) {
  const std::map<std::string, ViAttr> header = publicAttributes();
  const std::map<std::string, std::string> bullets = readmeList();
  std::set<std::string> names;
  for (const tUncarriedAttribute& a : kUncarriedAttributes) {
    names.insert(a.name);
    const auto bullet = bullets.find(a.name);
    if (bullet == bullets.end()) {
      ADD_FAILURE() << a.name << " is not in the README's list";
      continue;
    }
    const std::string& text = bullet->second;
    std::string carrier;
    for (const auto& [name, id] : header) {
      if (a.kind == tUncarried::kThroughCarrier && id == a.carrier) carrier = name;
    }
    const bool follows = text.find(": follows `") != std::string::npos;
    const bool setAgain = text.find("the driver sets it again") != std::string::npos;
    EXPECT_EQ(follows, a.kind == tUncarried::kThroughCarrier) << text;
    EXPECT_EQ(setAgain, a.kind == tUncarried::kSetAtEachUse) << text;
    if (follows) {
      EXPECT_NE(text.find(": follows `" + carrier + "`"), std::string::npos) << text;
    }
  }
  std::set<std::string> inReadme;
  for (const auto& [name, text] : bullets) inReadme.insert(name);
  EXPECT_EQ(inReadme, names);
}

// What a listed attribute the driver sets again is set again by: a use on a
// model that has it, after a configuration that uses it.
struct tUse {
  const tModel* model;
  std::function<ViStatus(ViSession)> configure;
  std::function<ViStatus(ViSession)> use;
};

ViStatus readAPoint(ViSession vi) {
  ViReal64 reading = 0.0;
  return qxdmmPAL_Read(vi, -1, &reading);
}

ViStatus readAWaveform(ViSession vi) {
  ViReal64 points[4] = {};
  ViInt32 actual = 0;
  return qxdmmPAL_ReadWaveform(vi, -1, 4, points, &actual);
}

tUse useOf(ViAttr id) {
  const auto dcVolts = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5); };
  switch (id) {
    case QXDMM_ATTR_BUFFERED_AQ2:
      return {&kV31aModel, dcVolts, readAPoint};
    case QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK:
      return {&kV31aModel,
              [](ViSession vi) {
                return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, 4);
              },
              readAWaveform};
    default:
      return {&kV31cModel,
              [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_CAPACITANCE, 1e-4, 5.5); },
              readAPoint};
  }
}

// A value the caller sets that the use then replaces: the driver's own value
// differs from it.
ViStatus setApart(ViSession vi, ViAttr id, std::string& set) {
  ViInt32 type = 0;
  ViStatus status = Ivi_GetAttributeType(vi, id, &type);
  if (status < 0) return status;
  switch (type) {
    case IVI_VAL_BOOLEAN:
      set = "false";
      return qxdmmPAL_SetAttributeViBoolean(vi, "", id, VI_FALSE);
    case IVI_VAL_INT32:
      set = "12345";
      return qxdmmPAL_SetAttributeViInt32(vi, "", id, 12345);
    default:
      set = std::to_string(12345.5);
      return qxdmmPAL_SetAttributeViReal64(vi, "", id, 12345.5);
  }
}

std::string valueOf(ViSession vi, ViAttr id) {
  ViInt32 type = 0;
  Ivi_GetAttributeType(vi, id, &type);
  if (type == IVI_VAL_BOOLEAN) {
    ViBoolean value = VI_FALSE;
    EXPECT_EQ(qxdmmPAL_GetAttributeViBoolean(vi, "", id, &value), VI_SUCCESS);
    return value ? "true" : "false";
  }
  if (type == IVI_VAL_INT32) {
    ViInt32 value = 0;
    EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", id, &value), VI_SUCCESS);
    return std::to_string(value);
  }
  ViReal64 value = 0.0;
  EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", id, &value), VI_SUCCESS);
  return std::to_string(value);
}

// What the list says the driver sets again, it does: a value the caller set
// is gone after the use.
TEST_F(UncarriedAttributes, TheDriverSetsAgainWhatItSaysItDoes) {
  for (const tUncarriedAttribute& a : kUncarriedAttributes) {
    if (a.kind != tUncarried::kSetAtEachUse) continue;
    SCOPED_TRACE(a.name);
    const tUse use = useOf(a.id);
    const ViSession vi = open(*use.model);
    ASSERT_NE(vi, 0u);
    std::string set;
    EXPECT_EQ(use.configure(vi), VI_SUCCESS) << takeError(vi).elaboration;
    EXPECT_EQ(setApart(vi, a.id, set), VI_SUCCESS);
    EXPECT_EQ(valueOf(vi, a.id), set);
    EXPECT_EQ(use.use(vi), VI_SUCCESS) << takeError(vi).elaboration;
    EXPECT_NE(valueOf(vi, a.id), set);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
