// The registry proxy against the simulated kernel drivers' regi service:
// block layouts, access-mode conversion, results, bounds and compatibility.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "codes.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmrl/codes.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "qxsldTestSupport.h"
#include "qxsld/tCompatibilityHelper.h"
#include "qxsld/tRegiProxy.h"

namespace {

using nQXMDBG100::tStatus2;
using nQXSLD110::tRegiProxy;
using qxmrl_test::tRegiCommand;

// Drives tRegiProxy against a simulated driver that records the commands it receives and answers
// with scripted replies. A typical test resets the simulation, sets a marshal version or a reply
// for this device id, builds a proxy on it and checks the status, the result and the recorded
// commands. Building a proxy with a clear status already sends a version query, so scripting has
// to come first, and afterQuery() strips that command. Calls share one tStatus2, and once it holds
// an error later calls send nothing.
const nQXORB100::tGUID kProxyDevice = qxsldtest::guidOf(0x10);
// The eight bytes all differ, and kWide2 holds them in reverse order, so a truncated value,
// swapped halves or a reversed byte order fails the comparison.
constexpr uint64_t kWide1 = 0x1122334455667788;
constexpr uint64_t kWide2 = 0x8877665544332211;

// Resets the framework before and after a test. Tests that loop over cases call
// qxmrl_test::reset() as well, because SetUp() runs once per test and not once per case.
class RegiProxy : public ::testing::Test {
 protected:
  void SetUp() override { qxsldtest::resetFramework(); }
  // Disarms first, so a failure left armed by a test that ended early is not active during the
  // reset.
  void TearDown() override {
    qxpalu_test::disarm();
    qxsldtest::resetFramework();
  }

  // The commands sent after the construction's version query.
  static std::vector<tRegiCommand> afterQuery() {
    // Needs exactly one proxy built with a clear status since the last reset: its query must come
    // first, and a second proxy's query would stay in the result.
    std::vector<tRegiCommand> commands = qxmrl_test::regiCommands();
    EXPECT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().code, 0x122BD204u);
    commands.erase(commands.begin());
    return commands;
  }
};

// One proxy call and what the driver should receive from it. Mode and output size use -1 for
// absence, since 0 can be a real mode or output size.
struct tLayoutCase {
  uint32_t code;
  std::function<void(tRegiProxy&, tStatus2&)> call;
  uint32_t fixedInputSize;  // 0: no input; ~0u: a growable input
  std::vector<uint64_t> values;
  int mode;  // -1: none
  std::vector<uint8_t> bytes;
  int outputSize;  // -1: none
};

// Stands for an input block whose size is not compared; its presence and contents still are.
constexpr uint32_t kGrowable = ~0u;

// Runs each row on a fresh simulation and compares the one command recorded after the version
// query. Mode 6 is expected unchanged, which holds only if the driver does not report version 3:
// there a read would send 1 and a write 2.
TEST_F(RegiProxy, EveryCommandSendsItsBlocksLaidOutAsTheDriverReadsThem) {
  static uint8_t kinds[64];
  // 64 entries give the output size 580 below: a 4-byte count, 64 one-byte kinds and 64 eight-byte
  // values, so 4 + 64 + 512.
  static uint64_t values[64];
  static uint8_t buffer[3];
  static char text[10];
  static const uint8_t payload[3] = {1, 2, 3};
  const char* name = "CalEEPROM";
  // Argument values differ within a row, so swapped fields show up. command207 passes -1 and
  // expects 0xFFFFFFFF, not a value sign-extended to 64 bits. The lambdas hold name by reference,
  // so the table must not outlive this test.
  const std::vector<tLayoutCase> cases = {
      {0x122BD205, [&](tRegiProxy& p, tStatus2& s) { p.command205(name, 11, s); }, kGrowable, {11}, -1, {}, -1},
      {0x122BD211, [&](tRegiProxy& p, tStatus2& s) { p.command211(name, 12, s); }, kGrowable, {12}, -1, {}, -1},
      {0x122BD212,
       [&](tRegiProxy& p, tStatus2& s) { p.command212(name, 1, 2, 3, s); },
       kGrowable,
       {1, 2, 3},
       -1,
       {},
       -1},
      {0x122BD213, [&](tRegiProxy& p, tStatus2& s) { p.command213(name, 13, s); }, kGrowable, {13}, -1, {}, -1},
      {0x122BD20F, [&](tRegiProxy& p, tStatus2& s) { p.command20F(name, 14, 6, s); }, 104, {14}, 6, {}, -1},
      {0x122BD21C,
       [&](tRegiProxy& p, tStatus2& s) { p.command21C(name, 15, kWide1, 6, s); },
       112,
       {15, kWide1},
       6,
       {},
       -1},
      {0x122BD210, [&](tRegiProxy& p, tStatus2& s) { p.command210(name, 16, 6, s); }, 104, {16}, 6, {}, -1},
      {0x122BD21D,
       [&](tRegiProxy& p, tStatus2& s) { p.command21D(name, 17, kWide2, 6, s); },
       112,
       {17, kWide2},
       6,
       {},
       -1},
      {0x122BD206,
       [&](tRegiProxy& p, tStatus2& s) { p.command206(name, 18, 19, 6, s); },
       kGrowable,
       {18, 19},
       6,
       {},
       -1},
      {0x122BD21A,
       [&](tRegiProxy& p, tStatus2& s) { p.command21A(name, 20, kWide1, kWide2, 6, s); },
       kGrowable,
       {20, kWide1, kWide2},
       6,
       {},
       -1},
      {0x122BD207,
       [&](tRegiProxy& p, tStatus2& s) { p.command207(name, -1, 6, s); },
       kGrowable,
       {0xFFFFFFFF},
       6,
       {},
       4},
      {0x122BD21B,
       [&](tRegiProxy& p, tStatus2& s) { p.command21B(name, 21, kWide1, 6, s); },
       kGrowable,
       {21, kWide1},
       6,
       {},
       8},
      {0x122BD21E,
       [&](tRegiProxy& p, tStatus2& s) { p.command21E(name, 22, kinds, values, 64, s); },
       kGrowable,
       {22},
       -1,
       {},
       580},
      {0x122BD208,
       [&](tRegiProxy& p, tStatus2& s) { p.command208(name, 0x40, 3, payload, 6, s); },
       kGrowable,
       {0x40, 3},
       6,
       {1, 2, 3},
       -1},
      {0x122BD209,
       [&](tRegiProxy& p, tStatus2& s) { p.command209(name, 0x40, 3, buffer, 6, s); },
       kGrowable,
       {0x40, 3},
       6,
       {},
       3},
      {0x122BD20E, [&](tRegiProxy& p, tStatus2& s) { p.command20E(name, s); }, kGrowable, {}, -1, {}, 4},
      {0x122BD20A, [&](tRegiProxy& p, tStatus2& s) { p.command20A(s); }, 0, {}, -1, {}, 4},
      {0x122BD20B, [&](tRegiProxy& p, tStatus2& s) { p.command20B(s); }, 0, {}, -1, {}, 4},
      {0x122BD214, [&](tRegiProxy& p, tStatus2& s) { p.command214(s); }, 0, {}, -1, {}, 4},
      {0x122BD20C, [&](tRegiProxy& p, tStatus2& s) { p.command20C(10, text, s); }, 0, {}, -1, {}, 26},
      {0x122BD20D, [&](tRegiProxy& p, tStatus2& s) { p.command20D(10, text, s); }, 0, {}, -1, {}, 26},
      {0x122BD215, [&](tRegiProxy& p, tStatus2& s) { p.command215(10, text, s); }, 0, {}, -1, {}, 26},
  };
  ASSERT_EQ(cases.size(), 22u);
  for (const tLayoutCase& c : cases) {
    // Must precede the proxy: it empties the record, so the row sees only its own query and call.
    qxmrl_test::reset();
    tStatus2 status;
    tRegiProxy proxy(kProxyDevice, status);
    c.call(proxy, status);
    ASSERT_EQ(status.code, 0) << std::hex << c.code;
    const std::vector<tRegiCommand> sent = afterQuery();
    ASSERT_EQ(sent.size(), 1u) << std::hex << c.code;
    const tRegiCommand& r = sent[0];
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasInput, c.fixedInputSize != 0);
    if (c.fixedInputSize != 0 && c.fixedInputSize != kGrowable) {
      EXPECT_EQ(r.inputSize, c.fixedInputSize);
    }
    // The name travels in the input block, and the calls without input take no name.
    if (r.hasInput) {
      EXPECT_EQ(r.name, name);
    }
    EXPECT_EQ(r.values, c.values);
    // Presence and value are checked apart, so a command that should carry no mode fails even if
    // it sends 0.
    EXPECT_EQ(r.hasMode, c.mode >= 0);
    if (c.mode >= 0) {
      EXPECT_EQ(r.mode, static_cast<uint32_t>(c.mode));
    }
    EXPECT_EQ(r.bytes, c.bytes);
    EXPECT_EQ(r.hasOutput, c.outputSize >= 0);
    if (c.outputSize >= 0) {
      EXPECT_EQ(r.outputSize, static_cast<uint32_t>(c.outputSize));
    }
  }
}

// The access-mode commands, by side.
struct tModeCommand {
  uint32_t code;
  // Picks the expected column on version 3: true for a read, false for a write.
  bool read;
  std::function<void(tRegiProxy&, int32_t, tStatus2&)> call;
};

// Lists the ten commands of the layout table that carry a mode, five reads and five writes. The
// buffers are static because the returned lambdas use them after this function has ended.
std::vector<tModeCommand> modeCommands() {
  static uint8_t buffer[4];
  static const uint8_t payload[4] = {};
  return {
      {0x122BD207, true, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command207("CalEEPROM", 0, m, s); }},
      {0x122BD209, true, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command209("CalEEPROM", 0, 4, buffer, m, s); }},
      {0x122BD210, true, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command210("CalEEPROM", 0, m, s); }},
      {0x122BD21B, true, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command21B("CalEEPROM", 0, 0, m, s); }},
      {0x122BD21D, true, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command21D("CalEEPROM", 0, 0, m, s); }},
      {0x122BD206, false, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command206("CalEEPROM", 0, 0, m, s); }},
      {0x122BD208, false,
       [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command208("CalEEPROM", 0, 4, payload, m, s); }},
      {0x122BD20F, false, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command20F("CalEEPROM", 0, m, s); }},
      {0x122BD21A, false, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command21A("CalEEPROM", 0, 0, 0, m, s); }},
      {0x122BD21C, false, [](tRegiProxy& p, int32_t m, tStatus2& s) { p.command21C("CalEEPROM", 0, 0, m, s); }},
  };
}

// Sends six masks through each mode command on both accepted versions, with a new proxy each time
// because the version is read at construction. On version 4 the mask arrives as given. On version
// 3 a read sends bit 1 alone, and a write sends bit 0 plus bit 2 moved down to bit 1.
TEST_F(RegiProxy, MarshalVersionThreeConvertsTheAccessMaskOtherVersionsPassIt) {
  // mask (bit 0 first flag, bit 1 second, bit 2 third) -> mode sent on
  // version 3 by a read and by a write.
  struct tCase {
    int32_t mask;
    uint32_t readOnThree;
    uint32_t writeOnThree;
  };
  // Mask 5 has bits 0 and 2, so a read sends 0 and a write 1 + 2 = 3. Mask 2 has only bit 1, so a
  // read sends 1 and a write 0.
  const tCase cases[] = {{7, 1, 3}, {5, 0, 3}, {4, 0, 2}, {2, 1, 0}, {1, 0, 1}, {0, 0, 0}};
  for (uint32_t version : {3u, 4u}) {
    for (const tModeCommand& command : modeCommands()) {
      for (const tCase& c : cases) {
        qxmrl_test::reset();
        // Has to stand between the reset and the constructor, which asks for the version.
        qxmrl_test::setRegiMarshalVersion(kProxyDevice, version);
        tStatus2 status;
        tRegiProxy proxy(kProxyDevice, status);
        EXPECT_EQ(proxy.getMarshalVersion(), static_cast<int32_t>(version));
        command.call(proxy, c.mask, status);
        ASSERT_EQ(status.code, 0);
        const std::vector<tRegiCommand> sent = afterQuery();
        ASSERT_EQ(sent.size(), 1u);
        const uint32_t expected =
            version != 3 ? static_cast<uint32_t>(c.mask) : (command.read ? c.readOnThree : c.writeOnThree);
        EXPECT_EQ(sent[0].mode, expected)
            << "version " << version << " code " << std::hex << command.code << " mask " << c.mask;
      }
    }
  }
}

// Scripted replies show that results are decoded from the reply, in 32 or 64 bits as the command
// needs. The second half leaves an error in the shared status and checks what calls return without
// sending.
TEST_F(RegiProxy, ResultsComeFromTheReplyAndAnErrorOnEntrySendsNothing) {
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD207, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(77).bytes()});
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD21B, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u64(kWide1).bytes()});
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD20E, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(5).bytes()});
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD214, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(9).bytes()});
  tStatus2 status;
  tRegiProxy proxy(kProxyDevice, status);
  EXPECT_EQ(proxy.command207("x", 0, 0, status), 77u);
  EXPECT_EQ(proxy.command21B("x", 0, 0, 0, status), kWide1);
  EXPECT_EQ(proxy.command20E("x", status), 5u);
  EXPECT_EQ(proxy.command214(status), 9u);
  EXPECT_EQ(proxy.command20A(status), 0u);
  EXPECT_EQ(status.code, 0);

  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD20B, qxmrl_test::failureReply(-250001));
  EXPECT_EQ(proxy.command20B(status), 0u);
  EXPECT_EQ(status.code, -250001);
  const size_t sent = qxmrl_test::regiCommands().size();
  // Results on an entry error are not uniform: command207 and command21B give 0xFFFFFFFF, the
  // other calls here 0. For the 64-bit command21B that sets only the low 32 bits.
  EXPECT_EQ(proxy.command207("x", 0, 0, status), 0xFFFFFFFFu);
  EXPECT_EQ(proxy.command21B("x", 0, 0, 0, status), 0xFFFFFFFFu);
  EXPECT_EQ(proxy.command20E("x", status), 0u);
  EXPECT_EQ(proxy.queryMarshalVersion(status), 0u);
  EXPECT_EQ(qxmrl_test::regiCommands().size(), sent);
}

// A zero length is no shortcut: the command still goes to the driver, with an output size of 0. A
// null buffer is accepted here, while a later test shows it refused for length 4.
TEST_F(RegiProxy, ReadOfLengthZeroIsSentAndReadsNothing) {
  tStatus2 status;
  tRegiProxy proxy(kProxyDevice, status);
  uint8_t buffer[2] = {0xEE, 0xEE};
  proxy.command209("CalEEPROM", 16, 0, buffer, 5, status);
  EXPECT_EQ(status.code, 0);
  const std::vector<tRegiCommand> sent = afterQuery();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].values, (std::vector<uint64_t>{16, 0}));
  EXPECT_EQ(sent[0].outputSize, 0u);
  EXPECT_EQ(buffer[0], 0xEE);
  // A zero length needs no buffer.
  proxy.command209("CalEEPROM", 16, 0, nullptr, 5, status);
  EXPECT_EQ(status.code, 0);
}

// Tests the edge of the fixed block by one character. The other fields take 12 of the 104 bytes,
// so 92 characters fit and 93 do not; the longer name leaves only the version query on record.
TEST_F(RegiProxy, ANameTooLongForItsFixedBlockIsNotSent) {
  const std::string fits(104 - 12, 'n');
  const std::string tooLong(104 - 11, 'n');
  // Iterates over addresses, so comparing with &fits tells which expectation applies.
  for (const std::string* name : {&fits, &tooLong}) {
    qxmrl_test::reset();
    tStatus2 status;
    tRegiProxy proxy(kProxyDevice, status);
    proxy.command20F(name->c_str(), 1, 7, status);
    EXPECT_EQ(status.code, name == &fits ? 0 : nQXMRL100::kBlockOverflow);
    EXPECT_EQ(afterQuery().size(), name == &fits ? 1u : 0u);
  }
  tStatus2 status;
  tRegiProxy proxy(kProxyDevice, status);
  // The 112-byte block also carries a 64-bit value. A name of 93 characters leaves 19 bytes, too
  // few for the other fields.
  proxy.command21D(std::string(112 - 19, 'n').c_str(), 1, 2, 7, status);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverflow);
}

// Runs three text commands through the same cases. A text that does not fit is cut to size - 1
// characters plus a terminator and reported as kBufferTooShort. A null destination or a size below
// 1 is refused before sending.
TEST_F(RegiProxy, TextResultsAreBoundedByTheCallersSizeAndAlwaysTerminated) {
  using tTextCall = void (tRegiProxy::*)(int32_t, char*, tStatus2&);
  struct tCommand {
    uint32_t code;
    tTextCall call;
    // The line that getLine() must return for a null destination. It differs per command, so it
    // shows which check was hit.
    int32_t nullLine;
  };
  const tCommand commands[] = {{0x122BD20C, &tRegiProxy::command20C, 793},
                               {0x122BD20D, &tRegiProxy::command20D, 824},
                               {0x122BD215, &tRegiProxy::command215, 855}};
  struct tCase {
    int32_t size;
    std::string reply;
    std::string expected;
    int32_t code;
  };
  // "driver" needs 7 bytes with its terminator: size 7 just holds it, 6 gives "drive", and 1
  // leaves room for the terminator only.
  const tCase cases[] = {
      {8, "driver", "driver", 0},
      {7, "driver", "driver", 0},
      {6, "driver", "drive", qxrt::kBufferTooShort},
      {1, "driver", "", qxrt::kBufferTooShort},
      // The most the block carries: size + 16 bytes, a 4-byte count included.
      {4, std::string(16, 'x'), "xxx", qxrt::kBufferTooShort},
  };
  for (const tCommand& command : commands) {
    SCOPED_TRACE(testing::Message() << std::hex << command.code);
    for (const tCase& c : cases) {
      qxmrl_test::reset();
      qxmrl_test::scriptRegi(kProxyDevice, command.code, qxmrl_test::regiTextReply(c.reply));
      tStatus2 status;
      tRegiProxy proxy(kProxyDevice, status);
      char destination[32];
      std::memset(destination, '#', sizeof destination);
      (proxy.*command.call)(c.size, destination, status);
      EXPECT_EQ(status.code, c.code) << c.size;
      EXPECT_STREQ(destination, c.expected.c_str()) << c.size;
      // Looks at the byte after the terminator. For size 6 and "drive" that is index 6, the first
      // one outside the caller's size.
      EXPECT_EQ(destination[c.expected.size() + 1], '#') << "written past the terminator";
    }
    // Refused before anything is sent.
    for (int32_t size : {8, 0}) {
      qxmrl_test::reset();
      tStatus2 status;
      tRegiProxy proxy(kProxyDevice, status);
      (proxy.*command.call)(size, nullptr, status);
      // The null check comes before the size check: a null destination with size 0 gives
      // kSoftwareFault, not the kInvalidParameter of the loop below.
      EXPECT_EQ(status.code, qxrt::kSoftwareFault);
      EXPECT_EQ(status.getLine(), command.nullLine);
      EXPECT_TRUE(afterQuery().empty());
    }
    for (int32_t size : {0, -5}) {
      qxmrl_test::reset();
      tStatus2 status;
      tRegiProxy proxy(kProxyDevice, status);
      char destination[4] = {'#', '#', '#', '#'};
      (proxy.*command.call)(size, destination, status);
      EXPECT_EQ(status.code, qxrt::kInvalidParameter);
      EXPECT_EQ(destination[0], '#');
      EXPECT_TRUE(afterQuery().empty());
    }
  }
}

// Reads entries into two parallel arrays. Unlike a text, a list that does not fit is not cut: the
// call returns 0, sets kBufferTooShort and leaves both arrays alone.
TEST_F(RegiProxy, EntryListsStayInsideTheCallersArrays) {
  struct tCase {
    const char* what;
    // The count the reply claims, which may exceed the entries listed in it.
    uint32_t count;
    size_t listed;
    uint32_t capacity;
    int32_t code;
    uint32_t written;
  };
  // In the fourth row a capacity of 128 would take 70 entries, but a reply carries at most 64, so
  // the claim itself is refused. The last row shows that capacity 0 is fine for an empty list.
  const tCase cases[] = {
      {"fits", 3, 3, 3, 0, 3},
      {"the most a reply carries", 64, 64, 64, 0, 64},
      {"more than the capacity", 5, 5, 3, qxrt::kBufferTooShort, 0},
      {"a driver claiming more than a reply carries", 70, 64, 128, qxrt::kBufferTooShort, 0},
      {"none", 0, 0, 0, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    qxmrl_test::reset();
    std::vector<uint8_t> kinds;
    std::vector<uint64_t> values;
    for (size_t i = 0; i < c.listed; ++i) {
      // Kinds run from 1 to at most 64 and never equal the filler 0xEE, so a copied entry cannot
      // pass for an untouched slot.
      kinds.push_back(static_cast<uint8_t>(i + 1));
      values.push_back(kWide1 + i);
    }
    qxmrl_test::scriptRegi(kProxyDevice, 0x122BD21E, qxmrl_test::regiEntriesReply(c.count, kinds, values));
    tStatus2 status;
    tRegiProxy proxy(kProxyDevice, status);
    // 130 slots are two more than the largest capacity, so a write just beyond it stays inside the
    // vector and is caught.
    std::vector<uint8_t> kindsOut(130, 0xEE);
    std::vector<uint64_t> valuesOut(130, 0xEE);
    EXPECT_EQ(proxy.command21E("list", 1, kindsOut.data(), valuesOut.data(), c.capacity, status), c.written);
    EXPECT_EQ(status.code, c.code);
    for (uint32_t i = 0; i < 130; ++i) {
      EXPECT_EQ(kindsOut[i], i < c.written ? kinds[i] : 0xEE) << i;
      EXPECT_EQ(valuesOut[i], i < c.written ? values[i] : 0xEEu) << i;
    }
  }
  uint8_t kind;
  uint64_t value;
  // Passes one null array at a time, so a check of only one pointer would not be enough.
  for (auto [kinds, values] :
       {std::pair{&kind, static_cast<uint64_t*>(nullptr)}, std::pair{static_cast<uint8_t*>(nullptr), &value}}) {
    qxmrl_test::reset();
    tStatus2 status;
    tRegiProxy proxy(kProxyDevice, status);
    EXPECT_EQ(proxy.command21E("list", 1, kinds, values, 1, status), 0u);
    EXPECT_EQ(status.code, qxrt::kSoftwareFault);
    EXPECT_TRUE(afterQuery().empty());
  }
}

// With a length of 4 a null pointer is refused for the write and the read alike, leaving only the
// version query on record.
TEST_F(RegiProxy, NullCallerBytesAreRefusedBeforeSending) {
  tStatus2 status;
  tRegiProxy proxy(kProxyDevice, status);
  proxy.command208("CalEEPROM", 0, 4, nullptr, 7, status);
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);
  // Without this the second call would stop at the first one's error, and its own null check would
  // go untested.
  status.clear();
  proxy.command209("CalEEPROM", 0, 4, nullptr, 7, status);
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);
  EXPECT_TRUE(afterQuery().empty());
}

// The constructor accepts versions 3 and 4. For others it sets kDriverIncompatible and attaches a
// description of five items: a message, the name of the value, the version found and the limits 3
// and 4. The proxy keeps the version found in either case.
TEST_F(RegiProxy, DriversOutsideVersionsThreeToFourAreRefusedWithADescription) {
  struct tCase {
    uint32_t version;
    const wchar_t* text;  // null: compatible
  };
  const wchar_t* kOld = L"Installed driver is too old for installed regi";
  const wchar_t* kNew = L"Installed driver is too new for installed regi";
  // 0xFFFFFFFF counts as too new, although getMarshalVersion() and the description give it as -1.
  // A signed comparison would call it too old.
  const tCase cases[] = {{0, kOld}, {2, kOld}, {3, nullptr}, {4, nullptr}, {5, kNew}, {0xFFFFFFFF, kNew}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.version);
    qxmrl_test::reset();
    qxmrl_test::setRegiMarshalVersion(kProxyDevice, c.version);
    tStatus2 status;
    tRegiProxy proxy(kProxyDevice, status);
    EXPECT_EQ(proxy.getMarshalVersion(), static_cast<int32_t>(c.version));
    if (c.text == nullptr) {
      EXPECT_EQ(status.code, 0);
      continue;
    }
    EXPECT_EQ(status.code, nQXSLD110::kDriverIncompatible);
    EXPECT_STREQ(status.getComponent(), "qxsldu");
    EXPECT_STREQ(status.getFile(), "includes/qxregimx_proxy/tCompatibilityHelper");
    EXPECT_EQ(status.getLine(), 100);
    const nQXMDBG100::tStatus2Description* d = status.getDescription();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getReportItemCount(), 5u);
    const int32_t keys[] = {311, 183, 25, 196, 123};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(d->getReportItemKey(i), keys[i]);
    // The cast is unchecked: items 0 and 1 must be wide texts and items 2 to 4 integer lists, so
    // index and helper have to match.
    auto text = [&](size_t i) {
      auto* v = static_cast<const nQXMDBG100::tWideTextReportable*>(d->getReportItemValue(i));
      return std::wstring(v->text(), v->length());
    };
    auto number = [&](size_t i) {
      auto* v = static_cast<const nQXMDBG100::tInt32ListReportable*>(d->getReportItemValue(i));
      return std::vector<int32_t>(v->values(), v->values() + v->count());
    };
    EXPECT_EQ(text(0), c.text);
    EXPECT_EQ(text(1), L"driverRegiMarshalVersion");
    EXPECT_EQ(number(2), std::vector<int32_t>{static_cast<int32_t>(c.version)});
    EXPECT_EQ(number(3), std::vector<int32_t>{3});
    EXPECT_EQ(number(4), std::vector<int32_t>{4});
  }
}

// Repeats the construction on a version 5 driver while allocations are made to fail. A run passes
// with a listed memory code or with the incompatibility code; if nothing was refused, the full
// description is required too.
TEST_F(RegiProxy, AnIncompatibleDriverIsReportedAndLeaksNothingWhenMemoryIsShort) {
  qxmrl_test::setRegiMarshalVersion(kProxyDevice, 5);
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        fail.arm();
        { tRegiProxy proxy(kProxyDevice, status); }
        fail.disarm();
        if (status.code != nQXSLD110::kDriverIncompatible) return status.code;
        // Short memory may cost the description or some of its items, never
        // the code.
        const nQXMDBG100::tStatus2Description* d = status.getDescription();
        EXPECT_TRUE(d == nullptr || d->getReportItemCount() <= 5u);
        // With an allocation refused, a missing or partial description is accepted. Otherwise
        // fewer than five items gives -1, which is not among the listed codes.
        return fail.refused() ? int32_t{0} : (d != nullptr && d->getReportItemCount() == 5u ? 0 : -1);
      },
      {qxrt::kStatus2MemoryFull, -52000});
  EXPECT_GT(result.runs, 3u);
}

// After a failed query the version stays 0. That would count as too old, so the unchanged code and
// the missing description show that the check was skipped.
TEST_F(RegiProxy, AFailedVersionQueryKeepsItsErrorAndAddsNoCompatibilityCheck) {
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD204, qxmrl_test::failureReply(-250123));
  tStatus2 status;
  tRegiProxy proxy(kProxyDevice, status);
  EXPECT_EQ(status.code, -250123);
  EXPECT_EQ(status.getDescription(), nullptr);
  EXPECT_EQ(proxy.getMarshalVersion(), 0);

  // An error before construction: nothing asked, and the check is not run.
  qxmrl_test::reset();
  tStatus2 failed;
  failed.code = -1;
  tRegiProxy untouched(kProxyDevice, failed);
  EXPECT_EQ(failed.code, -1);
  EXPECT_TRUE(qxmrl_test::regiCommands().empty());
}

// Chains eight commands on one status while allocations fail. After the first failure the rest
// must return without sending, so the recorded codes form a prefix of the full list. If command208
// fails before sending, the record is 0x122BD204, 0x122BD205 and no more.
TEST_F(RegiProxy, AllocationFailuresReportTheirCodeSendNothingFurtherAndLeakNothing) {
  static uint8_t kinds[64];
  static uint64_t values[64];
  static uint8_t buffer[40];
  static const uint8_t payload[40] = {};
  static char text[40];
  qxmrl_test::scriptRegi(kProxyDevice, 0x122BD20C, qxmrl_test::regiTextReply("a text", 0));
  const std::vector<uint32_t> all = {0x122BD204, 0x122BD205, 0x122BD208, 0x122BD209, 0x122BD20C,
                                     0x122BD20E, 0x122BD20F, 0x122BD21A, 0x122BD21E};
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxmrl_test::clearEvents();
        // Commands of earlier runs may still be on record, so only those from this index on belong
        // to this run.
        const size_t before = qxmrl_test::regiCommands().size();
        tStatus2 status;
        fail.arm();
        {
          tRegiProxy proxy(kProxyDevice, status);
          proxy.command205("CalEEPROM", 1, status);
          proxy.command208("CalEEPROM", 0, 40, payload, 7, status);
          proxy.command209("CalEEPROM", 0, 40, buffer, 7, status);
          proxy.command20C(20, text, status);
          proxy.command20E("CalEEPROM", status);
          proxy.command20F("CalEEPROM", 1, 7, status);
          proxy.command21A("CalEEPROM", 1, 2, 3, 7, status);
          proxy.command21E("CalEEPROM", 1, kinds, values, 64, status);
        }
        // Comes before the vectors below are filled, so that their allocations are not made to
        // fail.
        fail.disarm();
        std::vector<uint32_t> sent;
        std::vector<tRegiCommand> commands = qxmrl_test::regiCommands();
        for (size_t i = before; i < commands.size(); ++i) sent.push_back(commands[i].code);
        // What was sent is the start of the full sequence, and all of it
        // without a failure.
        EXPECT_LE(sent.size(), all.size());
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), all.begin()));
        if (status.code == 0) {
          // A clear status with a command missing would mean that a failure was swallowed.
          EXPECT_EQ(sent, all);
        }
        return status.code;
      },
      {qxrt::kStatus2MemoryFull, -52000});
}

}  // namespace
