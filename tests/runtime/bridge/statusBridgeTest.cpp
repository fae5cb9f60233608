/*
 * Carries statuses between tStatus2 and qxerr::Status in both directions and checks what survives.
 * On the way out a status is serialized to base64 inside a JSON detail marked with the translator
 * "mdbg"; on the way back that text is decoded and must give an equal status. A JSON description
 * takes another path: it becomes the detail itself, and a detail without the marker comes back as
 * a JSON description. Both directions merge into a target that may already hold a code, and a held
 * error stays. The sweeps at the end make allocations fail and check what is left in the target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "allocationSweep.h"
#include "qxerr/statusBridge.h"
#include "qxjson/json.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/codes.h"
#include "qxstd/String.h"

namespace {

using nQXMDBG100::tJSONStatusDescription;
using nQXMDBG100::tStatus2;
using nQXMDBG100::tStatus2Description;
using nQXMDBG100::tWideTextReportable;

// The unescaped text of a string member, or "<none>".
std::string member(const char* json, const char* key) {
  size_t length = 0;
  // The null default keeps a missing member apart from an empty string, which comes back as "".
  const char* raw = jsonGetString(jsonFindMember(json, key), nullptr, &length, nullptr);
  if (raw == nullptr) return "<none>";
  std::string out(length + 1, '\0');
  char* end = jsonUnescape(raw, length, out.data());
  if (end == nullptr) return "<bad escape>";
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::string base64Of(const char* detail) {
  return member(jsonFindMember(detail, "translator_info"), "tStatus2_base64");
}

// The description is handed over to the status: the tests create it with new and never delete it
// themselves.
tStatus2 make(int32_t code, const char* component, const char* file, int32_t line,
              tStatus2Description* description = nullptr) {
  tStatus2 s;
  s._allocateImplementationObject(code, component, file, line, description);
  return s;
}

// One item of each form the round trip must keep: a text whose U+1F600 takes two UTF-16 units, and
// an integer array with a negative value.
tStatus2Description* reportItems() {
  auto* d = new tStatus2Description();
  d->addReportItem(1, L"wide \U0001F600 text");
  const int32_t values[] = {7, -8, 9};
  d->addReportItem(tStatus2Description::kUsageTypeKey, values, 3);
  return d;
}

TEST(StatusBridge, SerializedStatusComesBackEqual) {
  const std::string longFile(180, 'f');
  struct tCase {
    const char* what;
    // A factory instead of a finished status, so each row builds its status, and the description
    // it hands over, inside its own trace.
    std::function<tStatus2()> make;
  };
  const tCase cases[] = {
      {"code only",
       [] {
         tStatus2 s;
         s.code = -1;
         return s;
       }},
      {"error with source", [] { return make(-52003, "qxdmmPAL", "runtime/x.cpp", 42, nullptr); }},
      {"warning, no component", [] { return make(88800, "", "tArrayReader", 0, nullptr); }},
      {"report items", [] { return make(-200, "qxsldu", "driver/client.cpp", 7, reportItems()); }},
      // Well past 72 base64 characters: the encoder's line breaks must go.
      {"long file", [&] { return make(-5, "a component name that is long", longFile.c_str(), -3, reportItems()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 original = c.make();
    qxerr::Status carried;
    qxerr::mdbgStatusToStatus(original, carried);
    ASSERT_EQ(carried.code, original.code);
    ASSERT_NE(carried.detail, nullptr);
    EXPECT_EQ(member(carried.detail, "translator"), "mdbg");
    EXPECT_EQ(member(carried.detail, "file"), original.getFile());
    // The default 12345 occurs in no row, so a missing line member cannot pass for a real line
    // number.
    EXPECT_EQ(jsonGetInt32(jsonFindMember(carried.detail, "line"), 12345, nullptr), original.getLine());
    // An empty component is left out of the detail rather than written as "".
    EXPECT_EQ(member(carried.detail, "component"),
              original.getComponent()[0] != '\0' ? original.getComponent() : "<none>");
    std::string base64 = base64Of(carried.detail);
    EXPECT_FALSE(base64.empty());
    // member() has already undone the escapes, so a line break written as an escape in the JSON
    // would show up here too.
    EXPECT_EQ(base64.find('\n'), std::string::npos);

    tStatus2 restored;
    EXPECT_TRUE(qxerr::statusToMdbgStatus(carried, restored));
    EXPECT_TRUE(restored.equals(original));
  }
}

TEST(StatusBridge, Base64IsTheStandardEncodingWithoutLineBreaks) {
  tStatus2 s;
  // A status with nothing but a code makes six bytes, hence eight base64 characters and no
  // padding.
  s.code = -1;
  qxstd::string out;
  ASSERT_TRUE(qxerr::mdbgStatusToBase64(s, out));
  // Version 1, code FF FF FF FF, no parts.
  EXPECT_STREQ(out.c_str(), "Af////8A");

  // The 300 characters of the file alone fill 400 base64 characters, and the code and component
  // come on top, so the size must exceed 400. It stays a multiple of 4 because only whole groups
  // are written.
  tStatus2 big = make(-1, "c", std::string(300, 'x').c_str(), 1);
  ASSERT_TRUE(qxerr::mdbgStatusToBase64(big, out));
  EXPECT_EQ(std::strchr(out.c_str(), '\n'), nullptr);
  EXPECT_EQ(out.size() % 4, 0u);
  EXPECT_GT(out.size(), 400u);
}

TEST(StatusBridge, JsonDescriptionComesThroughVerbatim) {
  const char* json = R"({"error_constant":"x","file":"src/unit","line":9,"component":"comp","k":[1,{"a":"\u00e9"}]})";
  auto* description = new tJSONStatusDescription();
  ASSERT_TRUE(description->setJSON(json));
  // Component, file and line given here must not appear afterwards: with a JSON description, those
  // in the JSON win.
  tStatus2 original = make(-17, "ignored", "ignored", 1, description);

  qxerr::Status carried;
  qxerr::mdbgStatusToStatus(original, carried);
  EXPECT_EQ(carried.code, -17);
  EXPECT_STREQ(carried.detail, json);

  tStatus2 back;
  EXPECT_TRUE(qxerr::statusToMdbgStatus(carried, back));
  EXPECT_EQ(back.code, -17);
  EXPECT_STREQ(back.getComponent(), "comp");
  EXPECT_STREQ(back.getFile(), "src/unit");
  EXPECT_EQ(back.getLine(), 9);
  ASSERT_NE(back.getDescription(), nullptr);
  // The kind has to be settled before the static_cast below, which checks nothing at run time.
  ASSERT_EQ(back.getDescription()->kind(), tStatus2Description::kJSON);
  EXPECT_STREQ(static_cast<const tJSONStatusDescription*>(back.getDescription())->getJSON(), json);
}

TEST(StatusBridge, JsonDescriptionThatIsNoObjectGivesAnEmptyDetail) {
  // Nothing at all, an array, an object with text behind it and an object cut short. setJSON takes
  // them all; it is the conversion that turns them down, and it still keeps the code.
  for (const char* text : {"", "[1]", "{\"a\":1} x", "{\"a\":"}) {
    auto* description = new tJSONStatusDescription();
    ASSERT_TRUE(description->setJSON(text));
    tStatus2 original = make(-3, "c", "f", 1, description);
    qxerr::Status carried;
    qxerr::mdbgStatusToStatus(original, carried);
    EXPECT_EQ(carried.code, -3) << text;
    EXPECT_STREQ(carried.detail, "{}") << text;
  }
}

TEST(StatusBridge, SuccessConvertsToNothingAndMergesUnderTheRule) {
  tStatus2 zero = make(0, "c", "f", 1);
  qxerr::Status out;
  qxerr::mdbgStatusToStatus(zero, out);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.detail, nullptr);

  // An error already held stays with its detail.
  qxerr::Status held;
  held.setError(-9, {"held", 1, "c", "e"}, nullptr);
  // Copied as text, since comparing the pointer alone would miss a detail rewritten in place.
  std::string before = held.detail;
  qxerr::mdbgStatusToStatus(make(-1, "c", "f", 2), held);
  EXPECT_EQ(held.code, -9);
  EXPECT_EQ(held.detail, before);
}

TEST(StatusBridge, DetailSourceIsCutFromTheEnd) {
  const std::string component30 = "abcdefghijklmnopqrstuvwxyz0123";
  const std::string file150 = std::string(50, 'a') + std::string(100, 'b');
  struct tCase {
    const char* what;
    std::string detail;  // "" for none
    std::string component;
    std::string file;
    int32_t line;
  };
  // The component keeps its last 23 characters and the file its last 100, so 30 characters lose
  // the first 7. The cut is made in the raw, still escaped text: x, \n and 22 c are 25 raw
  // characters, and the last 23 would begin at the n of the escape, so only the 22 c remain. A
  // line given as the string "7" counts as 0. An empty object leaves component and file empty,
  // while no detail at all gives the fixed names of the last row.
  const tCase cases[] = {
      {"30-character component keeps its last 23", R"({"component":")" + component30 + R"(","file":"f","line":4})",
       component30.substr(7), "f", 4},
      {"150-character file keeps its last 100", R"({"file":")" + file150 + R"(","line":-2})", "", std::string(100, 'b'),
       -2},
      // Cut inside "\n": it moves past the escape instead of starting on it.
      {"cut never starts inside an escape", R"({"component":"x\n)" + std::string(22, 'c') + R"("})",
       std::string(22, 'c'), "", 0},
      {"escapes are undone", R"({"component":"a\"b","file":"c:\\d","line":"7"})", "a\"b", "c:\\d", 0},
      {"empty detail", "{}", "", "", 0},
      {"no detail", "", "qxdmmPAL", "json empty mdbgStatus_errStatus", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qxerr::Status status;
    status.mergeCode(-100);
    // The row without a detail skips this call, so its status has only the code from mergeCode.
    if (!c.detail.empty()) status.resetDetail(c.detail.c_str());
    tStatus2 out;
    EXPECT_TRUE(qxerr::statusToMdbgStatus(status, out));
    EXPECT_EQ(out.code, -100);
    EXPECT_EQ(out.getComponent(), c.component);
    EXPECT_EQ(out.getFile(), c.file);
    EXPECT_EQ(out.getLine(), c.line);
    // Without "translator":"mdbg" the detail is attached as it is.
    ASSERT_NE(out.getDescription(), nullptr);
    EXPECT_STREQ(static_cast<const tJSONStatusDescription*>(out.getDescription())->getJSON(),
                 c.detail.empty() ? "{}" : c.detail.c_str());
  }
}

TEST(StatusBridge, MergeRuleIntoTheStatus2) {
  struct tCase {
    int32_t held;
    int32_t incoming;
    int32_t expected;
    bool described;  // the incoming status reached the target
  };
  // An error replaces success or a warning, as when 5 gives way to -1. A warning replaces only
  // success, so 5 stays when 7 arrives. A held error stays whatever comes, and an incoming 0
  // changes nothing.
  const tCase cases[] = {
      {0, -1, -1, true},   {0, 5, 5, true},    {5, -1, -1, true}, {5, 7, 5, false},
      {-2, -1, -2, false}, {-2, 5, -2, false}, {3, 0, 3, false},
  };
  for (const auto& c : cases) {
    tStatus2 target = make(c.held, "held", "held", 1);
    qxerr::Status status;
    status.mergeCode(c.incoming);
    if (c.incoming != 0) status.resetDetail(R"({"component":"new"})");
    // True also when the held code wins: not being merged is no failure.
    EXPECT_TRUE(qxerr::statusToMdbgStatus(status, target));
    EXPECT_EQ(target.code, c.expected) << c.held << " " << c.incoming;
    // The component tells which status the target ended up with, so code and source must change
    // together or not at all.
    EXPECT_STREQ(target.getComponent(), c.described ? "new" : "held") << c.held << " " << c.incoming;
  }
}

TEST(StatusBridge, BadCarriedFormsFailButKeepTheCode) {
  struct tCase {
    const char* what;
    const char* detail;
    bool result;
    bool described;  // a JSON description was attached
  };
  const tCase cases[] = {
      {"not base64 of a status", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"!!!!AAAA"}})", false,
       false},
      {"truncated status", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"Af//"}})", false, false},
      // A carried status of another code never replaces the one it came with.
      {"carried success", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"AQAAAAAA"}})", false, false},
      {"carried warning", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"AQAAAAUA"}})", false, false},
      {"no translator_info", R"({"translator":"mdbg","file":"f"})", false, false},
      {"translator_info unparsable", R"({"translator":"mdbg","translator_info":{"a":})", false, false},
      {"escaped base64", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"\u0041f////8A"}})", true, false},
      {"translator_info not an object", R"({"translator":"mdbg","translator_info":"x"})", true, true},
      {"empty base64", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":""}})", true, true},
      {"other translator", R"({"translator":"mdbgx","translator_info":{"tStatus2_base64":"Af////8A"}})", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qxerr::Status status;
    status.mergeCode(-1);
    status.resetDetail(c.detail);
    tStatus2 out;
    EXPECT_EQ(qxerr::statusToMdbgStatus(status, out), c.result);
    // The target began at 0, so the -1 must come from the status itself, even where the carried
    // form could not be read.
    EXPECT_EQ(out.code, -1);
    EXPECT_EQ(out.getDescription() != nullptr, c.described);
  }
}

// Code points above U+10FFFF have no UTF-16 form: the text ends before the
// first one, and what follows it in the stream still reads back.
TEST(StatusBridge, WideTextBeyondUnicodeEndsThereAndTheRestSurvives) {
  auto* d = new tStatus2Description();
  // The value 0x110000 needs a wchar_t wider than 16 bits; a 16-bit one would reduce it to 0, the
  // terminator.
  const wchar_t text[] = {L'a', static_cast<wchar_t>(0x110000), L'b', 0};
  d->addReportItem(1, text);
  d->addReportItem(2, L"after");
  tStatus2 original = make(-1, "c", "f", 1, d);

  qxerr::Status carried;
  qxerr::mdbgStatusToStatus(original, carried);
  tStatus2 back;
  ASSERT_TRUE(qxerr::statusToMdbgStatus(carried, back));
  const tStatus2Description* description = back.getDescription();
  ASSERT_NE(description, nullptr);
  // Must hold before the items are read by index. The second item shows that the reader's position
  // was still right after the shortened first text.
  ASSERT_EQ(description->getReportItemCount(), 2u);
  EXPECT_EQ(std::wstring(static_cast<const tWideTextReportable*>(description->getReportItemValue(0))->text()), L"a");
  EXPECT_EQ(std::wstring(static_cast<const tWideTextReportable*>(description->getReportItemValue(1))->text()),
            L"after");
}

TEST(StatusBridge, AllocationFailureSweepToBase64) {
  // Built before the fail point is armed, so only allocations of the conversion itself can fail.
  tStatus2 s = make(-1, "component", std::string(200, 'p').c_str(), 3, reportItems());
  auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxstd::string out;
        out.assign("old");
        fail.arm();
        bool ok = qxerr::mdbgStatusToBase64(s, out);
        fail.disarm();
        if (!ok) {
          EXPECT_STREQ(out.c_str(), "old");
        }
        // The function reports only true or false, so a false is turned into the one code the
        // sweep is given.
        return ok ? 0 : qxrt::kStatus2MemoryFull;
      },
      {qxrt::kStatus2MemoryFull});
  EXPECT_GT(result.failedRuns, 0u);
}

TEST(StatusBridge, AllocationFailureSweepToStatusKeepsTheCode) {
  tStatus2 s = make(-4, "component", "file", 3, reportItems());
  qxerr::Status reference;
  // Made without failures, as the measure for each run that gets through.
  qxerr::mdbgStatusToStatus(s, reference);
  auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxerr::Status out;
        fail.arm();
        qxerr::mdbgStatusToStatus(s, out);
        fail.disarm();
        EXPECT_EQ(out.code, -4);
        // The conversion returns no result, so a lost detail is recognized by its "{}". Anything
        // else must equal the reference in full: a half-built detail is not accepted. Since strcmp
        // needs a text, the detail must not be null even after a failure.
        if (std::strcmp(out.detail, "{}") == 0) return qxrt::kStatus2MemoryFull;
        EXPECT_STREQ(out.detail, reference.detail);
        return 0;
      },
      {qxrt::kStatus2MemoryFull});
  EXPECT_GT(result.failedRuns, 0u);
}

TEST(StatusBridge, AllocationFailureSweepBack) {
  tStatus2 s = make(-4, "component", "file", 3, reportItems());
  qxerr::Status carried;
  qxerr::mdbgStatusToStatus(s, carried);
  qxerr::Status plain;
  plain.setError(-6, {"unit", 5, "comp", "err"}, nullptr);
  // The two take different ways back: carried is decoded from base64, plain has its detail
  // attached as a JSON description.
  for (const qxerr::Status* status : {&carried, &plain}) {
    auto result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 out;
          fail.arm();
          bool ok = qxerr::statusToMdbgStatus(*status, out);
          fail.disarm();
          EXPECT_EQ(out.code, status->code);
          // Only carried has a tStatus2 it came from, so only there is equality with s expected.
          if (ok && status == &carried) {
            EXPECT_TRUE(out.equals(s));
          }
          return ok ? 0 : qxrt::kStatus2MemoryFull;
        },
        {qxrt::kStatus2MemoryFull});
    EXPECT_GT(result.failedRuns, 0u);
  }
}

}  // namespace
