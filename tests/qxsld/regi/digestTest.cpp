// The calibration-EEPROM digest: its SHA-256 and base64 against published
// vectors and an independent implementation (nettle), the byte ranges it
// covers on the simulated EEPROM image, and attribute 12587 of a driver
// client.
#include <gtest/gtest.h>
#include <nettle/base64.h>
#include <nettle/sha2.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "codes.h"
#include "digest/base64.h"
#include "digest/sha256.h"
#include "qxsld/tCalEEPROMDigest.h"
#include "qxsld/tDMMDriverClient.h"
#include "qxcommon/classRegistry.h"
#include "qxdcl/tCaseInsensitiveWString.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"

namespace digesttest {

using nQXMDBG100::tStatus2;

// The smallest concrete client: the digest is the base's.
class tDigestClient final : public nQXSLD110::tDMMDriverClient {
  QX_REGISTERED_CLASS(tDigestClient)

 public:
  tDigestClient() = default;
  void internalSelfTest(tStatus2&) override {}
  void initializeCalibrationManager(tStatus2&) override {}
  void softReset(tStatus2&) override {}
  void reinitializeDevice(tStatus2&) override {}
};

}  // namespace digesttest

QX_DEFINE_CLASS(digesttest::tDigestClient, "digesttest::tDigestClient", nQXSLD110::tDMMDriverClient)

namespace digesttest {
namespace {

// Writes two lowercase digits per byte, high half first: 0xBA gives "ba", the form of the
// published digests.
std::string hex(const uint8_t* bytes, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Feeds the message to the library's hash in pieces, to test the buffering between updates. With
// 130 bytes and a chunk of 64 the updates take 64, 64 and 2 bytes. An empty message causes no
// update at all, and chunk must not be 0 or the loop would not advance.
std::string ours(const std::vector<uint8_t>& message, size_t chunk) {
  nQXSLD110::digest::tSHA256 hash;
  for (size_t at = 0; at < message.size(); at += chunk) {
    hash.update(message.data() + at, std::min(chunk, message.size() - at));
  }
  uint8_t sum[32];
  hash.finish(sum);
  return hex(sum, 32);
}

std::string nettleSHA256(const std::vector<uint8_t>& message) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, message.size(), message.data());
  uint8_t sum[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof sum, sum);
  return hex(sum, sizeof sum);
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The same length and seed give the same bytes on each run, because the standard fixes the output
// of mt19937; a failure can therefore be reproduced. Each byte is the low 8 bits of one generated
// number.
std::vector<uint8_t> randomBytes(size_t length, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(length);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

TEST(SHA256, MatchesThePublishedVectors) {
  struct tCase {
    std::string message;
    const char* digest;
  };
  const tCase cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
       "rstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const tCase& c : cases) {
    // SHA-256 works on blocks of 64 bytes. The sizes feed single bytes, pieces one short of a
    // block, whole blocks, and any of these messages at once, the longest having 1000000 bytes.
    for (size_t chunk : {size_t{1}, size_t{63}, size_t{64}, size_t{1000001}}) {
      // Single bytes would mean a million updates for the longest message; the other three sizes
      // still cover it.
      if (chunk == 1 && c.message.size() > 10000) continue;
      EXPECT_EQ(ours(bytesOf(c.message), chunk), c.digest) << c.message.size() << " bytes in pieces of " << chunk;
    }
  }
}

TEST(SHA256, AgreesWithNettleAroundTheBlockAndPaddingBoundaries) {
  // Padding adds one marker byte and an 8-byte length. A message of 55 bytes just fits into one
  // block (55 + 1 + 8 = 64), while 56 bytes need a second; 119 and 120 are the same edge one block
  // later. The lengths around 64 and 128 test full blocks.
  for (size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4023, 8192}) {
    const std::vector<uint8_t> message = randomBytes(length, static_cast<uint32_t>(length) + 1);
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{64}, size_t{100000}}) {
      EXPECT_EQ(ours(message, chunk), nettleSHA256(message)) << length << " bytes in pieces of " << chunk;
    }
  }
}

TEST(Base64, MatchesTheRfcVectorsAndNettle) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : vectors) {
    // The longest encoded vector has 8 characters and a terminator, so 16 bytes are enough for
    // each of them.
    char text[16];
    const size_t n = nQXSLD110::digest::encodeBase64(reinterpret_cast<const uint8_t*>(plain), std::strlen(plain), text);
    EXPECT_EQ(n, std::strlen(encoded));
    EXPECT_STREQ(text, encoded);
  }
  // 1, 2 and 3 bytes cover the three padding forms, as do 31, 32 and 33; 32 is the length of a
  // SHA-256 sum.
  for (size_t length : {1, 2, 3, 31, 32, 33, 100}) {
    const std::vector<uint8_t> bytes = randomBytes(length, 99);
    // The raw encoder of nettle writes no terminator; the extra zero element supplies it.
    std::vector<char> theirs(BASE64_ENCODE_RAW_LENGTH(length) + 1, '\0');
    base64_encode_raw(theirs.data(), length, bytes.data());
    // The buffer is filled with '#' and not zeros, so the comparison as a string succeeds only if
    // encodeBase64 writes the terminator itself.
    std::vector<char> mine(nQXSLD110::digest::base64Length(length) + 1, '#');
    nQXSLD110::digest::encodeBase64(bytes.data(), length, mine.data());
    EXPECT_STREQ(mine.data(), theirs.data()) << length;
  }
}

// ---- The digest on the simulated devices

// The calibration area of every V31x model: 8192 bytes at 16384 in the
// EEPROM; the digest covers [0, 4024), [4032, 4040) and [4064, 8192) of it.
constexpr uint32_t kAreaOffset = 16384;
constexpr uint32_t kAreaSize = 8192;

// Computes the digest with nettle alone, independently of the library under test. The ranges hold
// 4024 + 8 + 4128 = 8160 bytes; the 8 bytes at 4024 and the 24 bytes at 4040 are left out. The
// three updates hash the ranges as one continuous message, so their order matters.
std::string expectedDigest(const std::vector<uint8_t>& area) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, 4024, area.data());
  sha256_update(&context, 8, area.data() + 4032);
  sha256_update(&context, kAreaSize - 4064, area.data() + 4064);
  uint8_t sum[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof sum, sum);
  char text[BASE64_ENCODE_RAW_LENGTH(SHA256_DIGEST_SIZE) + 1] = {};
  base64_encode_raw(text, sizeof sum, sum);
  std::string digest(text);
  // 32 bytes encode to 44 characters, the last being a single '='. The digest of the library comes
  // without it, so it is removed here, leaving 43.
  EXPECT_EQ(digest.size(), 44u);
  EXPECT_EQ(digest.back(), '=');
  digest.pop_back();
  return digest;
}

std::string wide(const nQXAVL100::tAttributeValue& value) {
  const nQXDMXS100::tCaseInsensitiveWString* text = value.getAs<nQXDMXS100::tCaseInsensitiveWString>();
  if (text == nullptr) return "<none>";
  std::string narrow;
  for (size_t i = 0; i < text->size(); ++i) narrow += static_cast<char>(text->c_str()[i]);
  return narrow;
}

struct tProduct {
  uint32_t number;
  uint8_t guidSeed;
  const char* name;
};
constexpr tProduct kV31xProducts[] = {
    {11712, 0x31, "PCI-V31A"},
    {11728, 0x32, "PXI-V31A"},
    {28886, 0x33, "PXI-V31C"},
    {28938, 0x34, "PXI-V31B"},
};

class CalEEPROMDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    qxsldtest::resetFramework();
    // The devices are added after the reset, since the reset also clears the hardware
    // configuration.
    for (const tProduct& p : kV31xProducts) qxsldtest::addDevice(qxsldtest::guidOf(p.guidSeed), p.name, p.number, true);
    qxsldtest::addDevice(qxsldtest::guidOf(0x40), "PXI-V22A", 29527, true);
    _area = randomBytes(kAreaSize, 4711);
  }
  void TearDown() override {
    qxpalu_test::disarm();
    qxsldtest::resetFramework();
  }

  void seed(const nQXORB100::tGUID& device, const std::vector<uint8_t>& area) {
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(qxmrl_test::seedEEPROM(device, kAreaOffset, area));
  }

  // A client initialized on the device, as the broker would make it.
  static void initialize(tDigestClient& client, const nQXORB100::tGUID& device, const char* name) {
    nQXMRL120::tDriverProxy proxy(device, name);
    tStatus2 status;
    client.initialize(proxy, status);
    ASSERT_EQ(status.code, 0);
  }

  std::string computed(uint32_t product, const nQXORB100::tGUID& device, tStatus2& status) {
    nQXSLD110::tCalEEPROMDigest digest(device, product);
    char text[nQXSLD110::iCalEEPROMDigest::kTextCapacity];
    // The fill shows how far the text was written, and strnlen stops at the end of the array even
    // if no terminator was stored. When the computation leaves the text alone, the result is
    // therefore 63-or-so marks no longer than the capacity, not a read past the end.
    std::memset(text, '#', sizeof text);
    digest.computeDigest(text, sizeof text, status);
    return std::string(text, strnlen(text, sizeof text));
  }

  std::vector<uint8_t> _area;
};

TEST_F(CalEEPROMDigest, EqualsSHA256OfTheThreeRangesOnEveryV31xProduct) {
  for (const tProduct& p : kV31xProducts) {
    SCOPED_TRACE(p.name);
    const nQXORB100::tGUID device = qxsldtest::guidOf(p.guidSeed);
    // Seeding with the product number gives each product its own image, so a digest left over from
    // the previous product would not match.
    std::vector<uint8_t> area = randomBytes(kAreaSize, p.number);
    seed(device, area);
    tDigestClient client;
    initialize(client, device, p.name);
    nQXAVL100::tAttributeValue value;
    tStatus2 status;
    client.getDeviceAttribute(12587, 0, value, status);
    ASSERT_EQ(status.code, 0);
    const std::string text = wide(value);
    EXPECT_EQ(text, expectedDigest(area));
    EXPECT_EQ(text.size(), 43u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
              std::string::npos);
    // One read of the whole area with the calibration mask, after the
    // version query.
    const std::vector<qxmrl_test::tRegiCommand> sent = qxmrl_test::regiCommands();
    // The first command is the version query, the second the read. Mode 5 is the mask that a
    // calibration read sends to a driver of marshal version 4.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 0x122BD209u);
    EXPECT_EQ(sent[1].name, "CalEEPROM");
    EXPECT_EQ(sent[1].values, (std::vector<uint64_t>{kAreaOffset, kAreaSize}));
    EXPECT_EQ(sent[1].mode, 5u);
    // Clears the command log, so that the next product is again expected to have sent exactly two
    // commands.
    qxmrl_test::reset();
  }
}

TEST_F(CalEEPROMDigest, CoversExactlyTheThreeRanges) {
  const nQXORB100::tGUID device = qxsldtest::guidOf(0x31);
  seed(device, _area);
  tStatus2 status;
  const std::string base = computed(11712, device, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_EQ(base, expectedDigest(_area));
  struct tCase {
    uint32_t byte;
    bool changes;
  };
  // The cases are the first and last bytes of the three covered ranges and of the two gaps between
  // them, so a boundary shifted by one byte in either direction changes an expected result. For
  // example, 4023 ends the first range and 4024 begins the first gap.
  const tCase cases[] = {{0, true},    {4023, true},  {4024, false}, {4031, false}, {4032, true},
                         {4039, true}, {4040, false}, {4063, false}, {4064, true},  {8191, true}};
  for (const tCase& c : cases) {
    std::vector<uint8_t> area = _area;
    // XOR with a nonzero constant is certain to change the byte; storing a fixed value could by
    // chance store what was there already. Each case starts from a copy of _area, so one byte
    // differs at a time.
    area[c.byte] ^= 0x5A;
    seed(device, area);
    tStatus2 s;
    const std::string text = computed(11712, device, s);
    ASSERT_EQ(s.code, 0);
    EXPECT_EQ(text != base, c.changes) << "byte " << c.byte;
  }
  // Bytes just outside the area never count.
  seed(device, _area);
  // The two writes hit bytes 16383 and 24576, directly before and after the area.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(device, kAreaOffset - 1, {0x77}));
  ASSERT_TRUE(qxmrl_test::seedEEPROM(device, kAreaOffset + kAreaSize, {0x77}));
  EXPECT_EQ(computed(11712, device, status), base);
}

TEST_F(CalEEPROMDigest, OtherProductsHaveNoDigestAndSendNothing) {
  tDigestClient client;
  initialize(client, qxsldtest::guidOf(0x40), "PXI-V22A");
  // The reset follows the initialization, so any command found below was sent by the attribute
  // request.
  qxmrl_test::reset();
  nQXAVL100::tAttributeValue value;
  tStatus2 status;
  // The 1 is a marker: finding it again afterwards shows that the refused request did not replace
  // the value.
  value.assign(nQXAVL100::tValue<uint32_t>(1), status);
  client.getDeviceAttribute(12587, 0, value, status);
  EXPECT_EQ(status.code, nQXSLD110::kAttributeNotSupported);
  EXPECT_TRUE(qxmrl_test::regiCommands().empty());
  EXPECT_EQ(*value.getAs<uint32_t>(), 1u);

  tStatus2 factoryStatus;
  // For the factory an unsupported product is no error: it returns null and leaves the status at
  // 0. The attribute request above reports the same product as kAttributeNotSupported.
  EXPECT_EQ(nQXSLD110::tCalEEPROMDigestFactory().createDigest(29527, qxsldtest::guidOf(0x40), factoryStatus), nullptr);
  EXPECT_EQ(factoryStatus.code, 0);
}

TEST_F(CalEEPROMDigest, FailuresLeaveTheValueUntouched) {
  const nQXORB100::tGUID device = qxsldtest::guidOf(0x32);
  seed(device, _area);
  struct tCase {
    const char* what;
    std::function<void()> arrange;
    int32_t onEntry;
    int32_t expected;
    bool sendsNothing;
  };
  // The first case checks that an error already present is kept and stops the request before any
  // command. The others fail at successive points: the version is too old, the version query
  // fails, or the query succeeds and the read fails.
  const tCase cases[] = {
      {"an error on entry", [] {}, -7, -7, true},
      {"a driver of marshal version 2", [&] { qxmrl_test::setRegiMarshalVersion(device, 2); }, 0,
       nQXSLD110::kDriverIncompatible, false},
      {"a failed version query", [&] { qxmrl_test::scriptRegi(device, 0x122BD204, qxmrl_test::failureReply(-250123)); },
       0, -250123, false},
      {"a failed read", [&] { qxmrl_test::scriptRegi(device, 0x122BD209, qxmrl_test::failureReply(-250209)); }, 0,
       -250209, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tDigestClient client;
    initialize(client, device, "PXI-V31A");
    // The reset removes the replies scripted by the previous case; otherwise its failed version
    // query would hide the failed read. Seeding and arranging must follow it, because it would
    // undo them as well.
    qxmrl_test::reset();
    seed(device, _area);
    c.arrange();
    nQXAVL100::tAttributeValue value;
    // A status of its own keeps this preparation apart from the one under test, which may start
    // with an error.
    tStatus2 fine;
    value.assign(nQXAVL100::tValue<uint32_t>(1), fine);
    tStatus2 status;
    status.code = c.onEntry;
    client.getDeviceAttribute(12587, 0, value, status);
    EXPECT_EQ(status.code, c.expected);
    // Comparing with the flag checks both directions: the cases that fail later must have sent at
    // least one command.
    EXPECT_EQ(qxmrl_test::regiCommands().empty(), c.sendsNothing);
    ASSERT_NE(value.getAs<uint32_t>(), nullptr);
    EXPECT_EQ(*value.getAs<uint32_t>(), 1u);
  }

  // A client without a proxy has nothing to ask.
  tDigestClient uninitialized;
  nQXAVL100::tAttributeValue value;
  tStatus2 status;
  uninitialized.getDeviceAttribute(12587, 0, value, status);
  EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
  // No marker was assigned here, so untouched means that the value still holds nothing.
  EXPECT_EQ(value.get(), nullptr);
}

TEST_F(CalEEPROMDigest, ComputeRefusesAShortTextBeforeReadingAnything) {
  const nQXORB100::tGUID device = qxsldtest::guidOf(0x31);
  nQXSLD110::tCalEEPROMDigest digest(device, 11712);
  char text[64];
  std::memset(text, '#', sizeof text);
  tStatus2 status;
  // The full base64 text needs 44 characters and a terminator, 45 bytes in all. A capacity of 44
  // is therefore one short, although the finished digest without its '=' would fit.
  digest.computeDigest(text, 44, status);
  EXPECT_EQ(status.code, -52019);
  EXPECT_EQ(text[0], '#');
  // The status is cleared between the calls because an error left in it would be kept and hide the
  // result of the next one.
  status.clear();
  digest.computeDigest(nullptr, 45, status);
  EXPECT_EQ(status.code, -52003);
  EXPECT_TRUE(qxmrl_test::regiCommands().empty());

  // A larger text holds the 43 characters and the terminator, nothing more.
  status.clear();
  seed(device, _area);
  digest.computeDigest(text, sizeof text, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(std::string(text), expectedDigest(_area));
  // Positions 0 to 42 hold the digest and 43 the terminator, so 44 is the first byte that must
  // still have its mark.
  EXPECT_EQ(text[44], '#');
}

TEST_F(CalEEPROMDigest, AllocationFailuresReportTheirCodeAndLeaveTheValueUntouched) {
  const nQXORB100::tGUID device = qxsldtest::guidOf(0x33);
  seed(device, _area);
  tDigestClient client;
  initialize(client, device, "PXI-V31C");
  const std::string expected = expectedDigest(_area);
  // The sweep runs the request repeatedly with failing allocations, and each run must either
  // report one of the two listed codes or deliver the complete digest. The client is shared by the
  // runs, so a failed one must also leave it usable for the next.
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        nQXAVL100::tAttributeValue value;
        tStatus2 status;
        value.assign(nQXAVL100::tValue<uint32_t>(1), status);
        // Arming starts after the marker is assigned and ends before the checks, because both may
        // allocate; the failures then strike only inside the attribute request.
        fail.arm();
        client.getDeviceAttribute(12587, 0, value, status);
        fail.disarm();
        if (status.code < 0) {
          EXPECT_NE(value.getAs<uint32_t>(), nullptr) << "value changed on failure";
        } else {
          EXPECT_EQ(wide(value), expected);
        }
        return status.code;
      },
      {qxrt::kStatus2MemoryFull, -52000});
  // At least four failing runs are required, so the sweep cannot pass by failing too early or not
  // at all.
  EXPECT_GT(result.failedRuns, 3u);
}

TEST_F(CalEEPROMDigest, TheFirstAllocationIsTheDigestObject) {
  tDigestClient client;
  initialize(client, qxsldtest::guidOf(0x34), "PXI-V31B");
  qxmrl_test::reset();
  nQXAVL100::tAttributeValue value;
  tStatus2 status;
  // Makes the next allocation fail. Since no command has been sent when the error comes back, the
  // allocation must precede the version query and the read.
  qxpalu_test::failAllocation(1);
  client.getDeviceAttribute(12587, 0, value, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, qxrt::kStatus2MemoryFull);
  EXPECT_TRUE(qxmrl_test::regiCommands().empty());
  EXPECT_EQ(value.get(), nullptr);
}

}  // namespace
}  // namespace digesttest
