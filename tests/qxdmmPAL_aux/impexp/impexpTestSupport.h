#pragma once
// Helpers of the import/export tests: failures caught and their detail read
// as JSON, the items written like the library writes them, and a session of
// the library over the engine fixture with a fixed time stamp.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "atat/translateException/Exception.h"
#include "impexp/importexport/ImporterExporter.h"
#include "impexp/importexport/auxExports.h"
#include "impexp/importexport/errors.h"
#include "impexp/parser/rapidjson.h"
#include "impexpSession.h"
#include "mwivi/session/auxSessions.h"

namespace qxtest::impexp {

// What a raise wrote: the code, its detail's members and its items, each item
// as compact JSON.
struct tFailure {
  bool thrown = false;
  int32_t code = 0;
  std::string constant;
  std::string component;
  std::string translator;
  std::string file;
  std::vector<std::string> items;
};

inline std::string compact(const ::impexp::json::Value& value) {
  ::impexp::json::StringBuffer buffer;
  ::impexp::json::Writer writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

inline tFailure readFailure(const qxerr::Exception& failure) {
  tFailure result;
  result.thrown = true;
  result.code = failure.status.code;
  ::impexp::json::Document detail;
  detail.Parse(failure.detailText());
  if (!detail.IsObject()) return result;
  auto text = [&](const ::impexp::json::Value& object, const char* name) {
    auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsString() ? std::string(found->value.GetString())
                                                                  : std::string();
  };
  result.constant = text(detail, "error_constant");
  result.component = text(detail, "component");
  result.translator = text(detail, "translator");
  result.file = text(detail, "file");
  auto info = detail.FindMember("translator_info");
  if (info != detail.MemberEnd() && info->value.IsObject()) {
    auto data = info->value.FindMember("ordered_data");
    if (data != info->value.MemberEnd() && data->value.IsArray()) {
      for (const auto& item : data->value.GetArray()) result.items.push_back(compact(item));
    }
  }
  return result;
}

template <class Call>
tFailure failureOf(Call&& call) {
  try {
    call();
  } catch (const qxerr::Exception& failure) {
    return readFailure(failure);
  }
  return tFailure{};
}

inline std::string quoted(const std::string& text) {
  ::impexp::json::StringBuffer buffer;
  ::impexp::json::Writer writer(buffer);
  writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
  return buffer.GetString();
}

inline std::string usageText(const std::string& key, const std::string& value) {
  return R"({"type":"usage","usage":")" + key + R"(","value":)" + quoted(value) + R"(,"value_type":"string"})";
}
inline std::string usageInt32(const std::string& key, int32_t value) {
  return R"({"type":"usage","usage":")" + key + R"(","value":)" + std::to_string(value) +
         R"(,"value_type":"int32_t"})";
}
inline std::string usageUint32(const std::string& key, uint32_t value) {
  return R"({"type":"usage","usage":")" + key + R"(","value":)" + std::to_string(value) +
         R"(,"value_type":"uint32_t"})";
}
inline std::string usageUint64(const std::string& key, uint64_t value) {
  return R"({"type":"usage","usage":")" + key + R"(","value":")" + std::to_string(value) +
         R"(","value_type":"uint64_t"})";
}
inline std::string comment(const std::string& text) { return R"({"type":"comment","comment":)" + quoted(text) + "}"; }

// Checks a caught failure's code, constant, component, translator, unit and
// items in order.
inline void expectFailure(const tFailure& failure, const ::impexp::ErrorConstant& error, const std::string& unit,
                          const std::vector<std::string>& items) {
  ASSERT_TRUE(failure.thrown);
  EXPECT_EQ(failure.code, error.code);
  EXPECT_EQ(failure.constant, error.text);
  EXPECT_EQ(failure.component, "qxdmmPAL_aux");
  EXPECT_EQ(failure.translator, "mxlator_qxDMM");
  EXPECT_TRUE(failure.file.size() >= unit.size() && failure.file.compare(failure.file.size() - unit.size(),
                                                                         unit.size(), unit) == 0)
      << failure.file;
  EXPECT_EQ(failure.items, items);
}

class tFixedTime : public ::impexp::UTCTimeGetterInterface {
 public:
  std::string getTime() override { return stamp; }
  std::string stamp = "2026-01-02T03:04:05";
};

inline constexpr ViInt32 kModelNumber = 28816;
inline constexpr char kResourceName[] = "PXI1Slot\"2\\/\x01x";
inline constexpr char kOptionString[] = "Simulate=1";

// An engine session with the library's import/export session, built
// through the exports' Initialize with a fixed time stamp. Every test starts
// without the thread's error information an earlier test left.
class ImpexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ivi_ClearErrorInfo(VI_NULL);
    ASSERT_EQ(initialize(), VI_SUCCESS);
  }
  void TearDown() override { qxdmmPAL_aux_Close(engine.vi); }

  ViStatus initialize(const std::vector<ViInt32>& ids = tEngineSession::orderedIds()) {
    return auxInitialize(engine.vi, 0, kResourceName, kOptionString, kModelNumber, ids.data(), ids.size(), &time);
  }

  std::string exportText() {
    ViStatus needed = qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, 0, nullptr);
    EXPECT_GT(needed, 0);
    if (needed <= 0) return "";
    std::string text(static_cast<size_t>(needed), '\0');
    EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, needed, text.data()), VI_SUCCESS);
    text.resize(static_cast<size_t>(needed) - 1);
    return text;
  }

  ViStatus importText(const std::string& text) {
    return qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(text.size() + 1),
                                                           text.c_str());
  }

  // The session's importer/exporter, for failures caught with their items.
  ::impexp::ImporterExporterInterface& importerExporter() {
    return auxLookupSession(engine.vi)->getImporterExporter();
  }

  tEngineSession engine;
  tFixedTime time;
};

}  // namespace qxtest::impexp

namespace qxtest::impexp {

// A document for import, member by member as raw JSON; an empty member is
// left out.
struct tDocument {
  std::string formatVersion = "1";
  std::string oldestCompatibleFormatVersion = "1";
  std::string timeStamp = R"("2026-01-02T03:04:05")";
  std::string session = R"({"resourceName": "r", "channels": "", "optionString": ""})";
  std::string generatedBy = R"({"name": "libqxdmmPAL_aux.so.22.5.0", "version": "22.5.0f58"})";
  std::string devices = R"([{"alias": "r", "modelNumber": 28816}])";
  std::string attributes = "[]";

  std::string text() const {
    std::string out = "{";
    auto add = [&](const char* key, const std::string& value) {
      if (value.empty()) return;
      if (out.size() > 1) out += ", ";
      out += std::string("\"") + key + "\": " + value;
    };
    add("formatVersion", formatVersion);
    add("oldestCompatibleFormatVersion", oldestCompatibleFormatVersion);
    add("timeStamp", timeStamp);
    add("session", session);
    add("generatedBy", generatedBy);
    add("devices", devices);
    add("attributes", attributes);
    return out + "}";
  }
};

// One element of "attributes".
inline std::string element(ViAttr id, const std::string& value, const std::string& channel = "") {
  return "{\"id\": " + std::to_string(id) + ", \"name\": \"n\", \"channel\": \"" + channel + "\", \"value\": " +
         value + "}";
}

}  // namespace qxtest::impexp
