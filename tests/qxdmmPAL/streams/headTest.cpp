// The head of a real device's pipeline and the word decoders.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "driverCommon/qxdmmCodes.h"
#include "scriptedWordReader.h"
#include "streams/tMeasurementReader.h"
#include "streams/wordDecoders.h"

namespace {

using nQXDMM220::tMeasurementReader;
using nQXMDBG100::tStatus2;
using qxtest::floatWord;
using qxtest::tScriptedWordReader;
using qxtest::tWordReaderLog;

// Prefilled into output arrays to show which slots a read left untouched; none of the scripted
// words decodes to it.
constexpr double kSentinel = -12345.0;

// Decodes word 0 as a single and fails the point whose value word is
// kFailingWord; records how many points it saw.
struct tFilterLog {
  // Counts only points that arrive with a status that is not fatal, because process returns before
  // the increment otherwise.
  int processed = 0;
  int resets = 0;
  bool destroyed = false;
};
// Compared with the raw word before any decoding, so the probe can fail one chosen point in the
// middle of a reply.
constexpr uint32_t kFailingWord = 0xBAD0BAD0;

// Reports into a log owned by the test, since the head deletes the filter and the test still wants
// to look afterwards. The log is held by plain pointer and must outlive the head, so tests declare
// it first.
class tProbeFilter final : public nQXDMM220::iStreamFilter {
 public:
  explicit tProbeFilter(tFilterLog* log) : _log(log) {}
  ~tProbeFilter() override { _log->destroyed = true; }
  void reset(tStatus2&) override { ++_log->resets; }
  double process(uint32_t* words, tStatus2& status) override {
    // Same contract as the real decoders: an incoming error gives 0.0 and no work. This makes the
    // processed count reveal what status the head passes down for each point.
    if (status.isFatal()) return 0.0;
    ++_log->processed;
    if (words[0] == kFailingWord) {
      status.setCode(-1234, "test", "probe", 1);
      return 0.0;
    }
    return nQXDMM220::tFloat32WordFilter::decode(words[0]);
  }
  void setScaling(tStatus2&, double, double) override {}

 private:
  tFilterLog* _log;
};

TEST(MeasurementReader, ReadsWholePointsThroughTheChain) {
  auto log = std::make_shared<tWordReaderLog>();
  // Three points of two words, value then status. The status words are small integers that would
  // decode to tiny subnormals if the head picked the wrong word of a point.
  log->replies.push_back({{floatWord(1.5f), 0x11, floatWord(-2.0f), 0x22, floatWord(7.25f), 0x33}});
  tMeasurementReader head(2, new tScriptedWordReader(log), new nQXDMM220::tFloat32WordFilter);
  double values[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
  tStatus2 status;
  EXPECT_EQ(head.read(values, 3, 250, status), 3u);
  EXPECT_EQ(status.code, 0);
  ASSERT_EQ(log->requests.size(), 1u);
  // 3 values x 1 reading x 2 words per point = 6 words, with the timeout passed on unchanged.
  EXPECT_EQ(log->requests[0].count, 6u);
  EXPECT_EQ(log->requests[0].timeout, 250u);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(values[1], -2.0);
  EXPECT_EQ(values[2], 7.25);
  // Slot 3 lies beyond the three values requested and must not be written.
  EXPECT_EQ(values[3], kSentinel);
}

// Singles convert to doubles bit for bit the same in blocks of four points as
// one by one: every count up to two blocks and a tail, special values too.
TEST(MeasurementReader, SinglesDecodeTheSameInBlocksAsOneByOne) {
  // Ten values, so the counts 0 to 10 cover an empty read, tails of one to three points, one and
  // two full blocks of four, and two blocks with a tail of two.
  const uint32_t singles[] = {floatWord(1.5f), 0x7FC01234u /* quiet NaN, payload */, 0x7F800001u /* signalling */,
                              0x80000000u /* -0 */, 0x00000001u /* subnormal */, 0xFF800000u /* -inf */,
                              floatWord(-2.25f), floatWord(3.0e38f), floatWord(1e-30f), floatWord(0.1f)};
  constexpr uint32_t kMost = std::size(singles);
  for (uint32_t count = 0; count <= kMost; ++count) {
    SCOPED_TRACE(count);
    auto log = std::make_shared<tWordReaderLog>();
    std::vector<uint32_t> words;
    // The status word put after each value is itself a NaN pattern when read as a single, so a
    // block decoder with the wrong stride cannot produce the expected numbers.
    for (uint32_t i = 0; i < count; ++i) words.insert(words.end(), {singles[i], 0xFFFF0004u});
    log->replies.push_back({words});
    tMeasurementReader head(2, new tScriptedWordReader(log), new nQXDMM220::tFloat32WordFilter);
    // One slot more than the largest count, so there is a sentinel after the last point even when
    // all ten are read.
    std::vector<double> values(kMost + 1, kSentinel);
    tStatus2 status;
    ASSERT_EQ(head.read(values.data(), count, 10, status), count);
    for (uint32_t i = 0; i < count; ++i) {
      // Compared as bits because a NaN never equals itself and -0 equals +0 as doubles; only the
      // bits show that payload and sign came through alike.
      EXPECT_EQ(std::bit_cast<uint64_t>(values[i]),
                std::bit_cast<uint64_t>(nQXDMM220::tFloat32WordFilter::decode(singles[i])))
          << i;
    }
    EXPECT_EQ(values[count], kSentinel) << "nothing past the points read";
  }
}

TEST(MeasurementReader, ThreeWordPointsDecodeDoubles) {
  auto log = std::make_shared<tWordReaderLog>();
  // The high word of each double comes first: 0x40240000 00000000 is 10.0 and 0xC0000000 00000000
  // is -2.0. The third word of each point is its status.
  log->replies.push_back({{0x40240000, 0x00000000, 0x11, 0xC0000000, 0x00000000, 0x22}});
  tMeasurementReader head(3, new tScriptedWordReader(log), new nQXDMM220::tFloat64WordFilter);
  double values[2] = {};
  tStatus2 status;
  EXPECT_EQ(head.read(values, 2, 10, status), 2u);
  EXPECT_EQ(values[0], 10.0);
  EXPECT_EQ(values[1], -2.0);
  // The decoder works on the reader's own buffer, so after the read the first point's low word
  // stands first. The swap must stay within the two value words.
  EXPECT_EQ(log->buffer[0], 0x00000000u) << "swapped in place";
  EXPECT_EQ(log->buffer[2], 0x11u) << "the status word stays";
}

TEST(MeasurementReader, ZeroCountsAreStoredAsOne) {
  // The null reader and filter are never used here, as only the stored counts are queried. The
  // three-argument form has no readings per value and reports 1 for it. A zero kept as it is would
  // make every word count zero.
  tMeasurementReader v31x(0, nullptr, nullptr);
  tMeasurementReader v22a(0, 0, nullptr, nullptr);
  EXPECT_EQ(v31x.wordsPerPoint(), 1u);
  EXPECT_EQ(v31x.readingsPerValue(), 1u);
  EXPECT_EQ(v22a.wordsPerPoint(), 1u);
  EXPECT_EQ(v22a.readingsPerValue(), 1u);
}

// A group of readingsPerValue points gives one value, the last point's; a
// partial group carries over to the next read and never lands beyond the
// caller's array.
TEST(MeasurementReader, GroupsKeepTheLastPointAndTheCounterSurvivesReads) {
  auto log = std::make_shared<tWordReaderLog>();
  log->replies.push_back({{floatWord(1), floatWord(2), floatWord(3)}});  // p0 p1 | p2
  log->replies.push_back({{floatWord(4), floatWord(5), floatWord(6)}});  // p3 | p4 p5
  tFilterLog filterLog;
  // One word per point and two points per value, so a point's index in the stream alone decides
  // which group it belongs to.
  tMeasurementReader head(1, 2, new tScriptedWordReader(log), new tProbeFilter(&filterLog));
  double values[3] = {kSentinel, kSentinel, kSentinel};
  tStatus2 status;
  // Two values need 2 x 2 = 4 words but the reply has three. p0 and p1 complete one group whose
  // value is p1's 2.0; p2 opens the next and leaves the counter at 1.
  EXPECT_EQ(head.read(values, 2, 10, status), 1u);
  EXPECT_EQ(log->requests[0].count, 4u);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_EQ(head.pointCounter(), 1u);

  values[0] = values[1] = values[2] = kSentinel;
  // One value asks for 1 x 2 = 2 words even though one point is already carried over, so p3 and p4
  // arrive and the counter from the first read decides that p3 finishes a group.
  EXPECT_EQ(head.read(values, 1, 10, status), 1u);
  EXPECT_EQ(log->requests[1].count, 2u);
  // p3 completes the carried group in slot 0; p4 starts a group that has no
  // slot in an array of one.
  EXPECT_EQ(values[0], 4.0);
  EXPECT_EQ(values[1], kSentinel);
  EXPECT_EQ(filterLog.processed, 5);  // the reply was cut to the two words asked for
  EXPECT_EQ(status.code, 0);
}

TEST(MeasurementReader, EveryPointIsConvertedAfterAFilterError) {
  auto log = std::make_shared<tWordReaderLog>();
  // The reader delivers all six words and an error along with them, and the middle point fails in
  // the filter as well.
  log->replies.push_back({{floatWord(1), 0, kFailingWord, 0, floatWord(3), 0}, nQXDMM220::kFifoCountMismatch});
  tFilterLog filterLog;
  tMeasurementReader head(2, new tScriptedWordReader(log), new tProbeFilter(&filterLog));
  double values[3] = {};
  tStatus2 status;
  EXPECT_EQ(head.read(values, 3, 10, status), 3u);
  // The probe counts nothing under a fatal status, so a count of 3 means that neither the reader's
  // error nor the failure of the second point was handed to the filter with a later point.
  EXPECT_EQ(filterLog.processed, 3);
  EXPECT_EQ(values[2], 3.0);
  // The reader's error came first and stays.
  EXPECT_EQ(status.code, nQXDMM220::kFifoCountMismatch);

  log->replies.push_back({{kFailingWord, 0, floatWord(5), 0}});
  tStatus2 warned;
  // A positive code is a warning, which does not stop the read; it gives way to the first error,
  // while an error already present is kept, as the read above showed.
  warned.setCode(55, "test", "x", 1);
  EXPECT_EQ(head.read(values, 2, 10, warned), 2u);
  EXPECT_EQ(values[1], 5.0);
  EXPECT_EQ(warned.code, -1234) << "a filter error replaces a warning";
}

TEST(MeasurementReader, RefusesRequestsBeyond32BitsBeforeReading) {
  auto log = std::make_shared<tWordReaderLog>();
  tMeasurementReader head(8, new tScriptedWordReader(log), new nQXDMM220::tFloat32WordFilter);
  double value = 0;
  tStatus2 status;
  // 0x20000000 points x 8 words = 2^32 words, which would wrap to 0 in 32 bits. The refusal has to
  // come before the reader is called, so no request is logged.
  EXPECT_EQ(head.read(&value, 0x20000000u, 10, status), 0u);
  EXPECT_EQ(status.code, nQXDMM220::kInvalidValue);
  EXPECT_TRUE(log->requests.empty());
}

TEST(MeasurementReader, ForwardsAndOwnsItsPipeline) {
  auto log = std::make_shared<tWordReaderLog>();
  log->available = 30;
  log->state = 7;
  tFilterLog filterLog;
  {
    // The inner scope ends the head's life before the final checks. Both logs are declared outside
    // it, which is what allows the destruction of reader and filter to be observed.
    tMeasurementReader head(3, 2, new tScriptedWordReader(log), new tProbeFilter(&filterLog));
    tStatus2 status;
    int16_t state = 0;
    uint32_t available = 0;
    head.getAcqStatus(&state, &available, status);
    EXPECT_EQ(state, 7);
    // The reader counts words and the head counts values: 30 words / (3 words x 2 readings) = 5.
    EXPECT_EQ(available, 5u);
    head.setDataPrimitiveID(11, status);
    head.setAcqStatusPrimitiveID(12, status);
    head.setBufferStreamID(13, status);
    head.reset(status);
    EXPECT_EQ(log->resets, 1u);
    EXPECT_EQ(filterLog.resets, 1);

    tStatus2 failed;
    failed.setCode(-1, "test", "x", 1);
    // With an error status neither the setter nor the read may reach the reader. That is why the
    // data ID is still 11 below and the request list is empty.
    head.setDataPrimitiveID(99, failed);
    double v = 0;
    EXPECT_EQ(head.read(&v, 1, 1, failed), 0u);
  }
  EXPECT_EQ(log->dataID, 11u);
  EXPECT_EQ(log->acqStatusID, 12u);
  EXPECT_EQ(log->bufferStreamID, 13u);
  EXPECT_TRUE(log->requests.empty());
  EXPECT_TRUE(log->destroyed);
  EXPECT_TRUE(filterLog.destroyed);
}

// ---- decoders

TEST(WordDecoders, Float64SwapsItsWordsIntoHostOrder) {
  uint32_t words[2] = {0x40240000, 0x00000000};
  nQXDMM220::tFloat64WordFilter decoder;
  tStatus2 status;
  // Decoding changes its input: the words come in high first and are left low first, the order in
  // which a little-endian host stores a double. Processing the same words twice would therefore
  // not give the same value.
  EXPECT_EQ(decoder.process(words, status), 10.0);
  EXPECT_EQ(words[0], 0x00000000u);
  EXPECT_EQ(words[1], 0x40240000u);
  double host;
  std::memcpy(&host, words, sizeof host);
  EXPECT_EQ(host, 10.0);
}

TEST(WordDecoders, Float32WidensTheSingle) {
  nQXDMM220::tFloat32WordFilter decoder;
  tStatus2 status;
  uint32_t words[] = {floatWord(0.1f), floatWord(-std::numeric_limits<float>::infinity())};
  // 0.1f is not exactly 0.1, so the expected value is the widened single and not the double
  // literal.
  EXPECT_EQ(decoder.process(&words[0], status), static_cast<double>(0.1f));
  EXPECT_EQ(decoder.process(&words[1], status), -std::numeric_limits<double>::infinity());
}

TEST(WordDecoders, Int16PairGivesHighThenLowHalfScaled) {
  nQXDMM220::tInt16PairFilter decoder;
  tStatus2 status;
  decoder.setScaling(status, 2.0, 1.0);
  // The high half 0xFFFF is the signed value -1 and the low half is 3. With gain 2 and offset 1
  // they give -1 x 2 + 1 = -1 and 3 x 2 + 1 = 7.
  uint32_t word = 0xFFFF0003;
  EXPECT_EQ(decoder.process(&word, status), -1.0);
  // The same word is passed again: the filter remembers which half is due, so it takes two calls
  // per word, and after the second the flag is back at the high half.
  EXPECT_EQ(decoder.process(&word, status), 7.0);
  EXPECT_FALSE(decoder.lowHalfNext());
}

TEST(WordDecoders, AnErrorStatusDecodesNothing) {
  tStatus2 failed;
  failed.setCode(-5, "test", "x", 1);
  uint32_t words[2] = {0x40240000, 0x00000000};
  EXPECT_EQ(nQXDMM220::tFloat64WordFilter().process(words, failed), 0.0);
  EXPECT_EQ(words[0], 0x40240000u) << "nothing swapped";
  EXPECT_EQ(nQXDMM220::tFloat32WordFilter().process(words, failed), 0.0);

  nQXDMM220::tInt16PairFilter pair;
  tStatus2 clean;
  pair.setScaling(clean, 3.0, 0.5);
  // Scaling set under an error is ignored, so the gain stays 3.0 from the call before. Only the
  // reset with a clean status clears gain and offset to 0.
  pair.setScaling(failed, 9.0, 9.0);
  EXPECT_EQ(pair.gain(), 3.0);
  EXPECT_EQ(pair.process(words, failed), 0.0);
  EXPECT_FALSE(pair.lowHalfNext()) << "the half flag stays";
  pair.reset(clean);
  EXPECT_EQ(pair.gain(), 0.0);
  EXPECT_EQ(pair.offset(), 0.0);
}

}  // namespace
