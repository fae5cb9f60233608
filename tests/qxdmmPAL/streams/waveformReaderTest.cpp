// Waveform readers: pieces of any size, the pending half of packed records,
// the over-range limit, and requests that never reach past the waveform.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "scriptedWordReader.h"
#include "streams/streamSupport.h"
#include "streams/waveformReaders.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using qxtest::floatWord;
using qxtest::tScriptedWordReader;
using qxtest::tWordReaderLog;

// Closes each scripted record. The readers have to take this word from the stream but never
// deliver it as a sample.
constexpr uint32_t kStatusWord = 0xFFFF0004;

// P samples become P + 1 words, so four samples need a read of five.
std::vector<uint32_t> f32Record(std::initializer_list<float> samples) {
  std::vector<uint32_t> words;
  for (float f : samples) words.push_back(floatWord(f));
  words.push_back(kStatusWord);
  return words;
}

// The upstream delivers a stream of records; each read takes the next words.
struct tStream {
  // Shared with the scripted reader, so the requests can be examined from the test even after that
  // reader is gone.
  std::shared_ptr<tWordReaderLog> log = std::make_shared<tWordReaderLog>();
  std::vector<uint32_t> words;
  size_t position = 0;
  // Scripts the reply of the next read of `n` words from the stream.
  void next(size_t n) {
    // The reply is shorter than n once the stream runs out, and next(0) still queues an empty
    // reply. Replies have to be queued in the order of the reads and before them.
    std::vector<uint32_t> reply;
    for (size_t i = 0; i < n && position < words.size(); ++i) reply.push_back(words[position++]);
    log->replies.push_back({reply});
  }
};

TEST(WaveformReaderF32, OneReadOfTheWholeWaveform) {
  tStream stream;
  stream.words = f32Record({1, 2, 3, 4});
  stream.next(5);
  // A last argument of 0.0 switches the over-range limit off: the samples here exceed 0 and are
  // delivered unchanged.
  tWaveformReaderF32 reader(4, new tScriptedWordReader(stream.log), new tFloat32WordFilter, 0.0);
  double values[4] = {};
  tStatus2 status;
  EXPECT_EQ(reader.read(values, 4, 100, status), 4u);
  EXPECT_EQ(stream.log->requests[0].count, 5u);
  EXPECT_EQ(values[3], 4.0);
  // Taking the status word completes the record, and the position returns to 0 for the next
  // waveform.
  EXPECT_EQ(reader.position(), 0u);
  EXPECT_EQ(status.code, 0);
}

TEST(WaveformReaderF32, PiecesOfThreeThenOne) {
  tStream stream;
  stream.words = f32Record({1, 2, 3, 4});
  stream.next(3);
  stream.next(2);
  tWaveformReaderF32 reader(4, new tScriptedWordReader(stream.log), new tFloat32WordFilter, 0.0);
  double values[4] = {};
  tStatus2 status;
  EXPECT_EQ(reader.read(values, 3, 100, status), 3u);
  EXPECT_EQ(reader.position(), 3u);
  EXPECT_EQ(reader.read(values, 1, 100, status), 1u);
  EXPECT_EQ(stream.log->requests[0].count, 3u);
  // The read that delivers the last sample also takes the status word: one sample plus one word
  // makes two.
  EXPECT_EQ(stream.log->requests[1].count, 2u);
  // Each read fills the caller's array from its start, so the fourth sample overwrites the first.
  EXPECT_EQ(values[0], 4.0);
  EXPECT_EQ(reader.position(), 0u);
}

// An array larger than what is left of the waveform gets the rest and
// success; the next read starts on the next record, aligned.
TEST(WaveformReaderF32, ALargerArrayStopsAtTheWaveformsEnd) {
  tStream stream;
  stream.words = f32Record({1, 2, 3, 4});
  const auto second = f32Record({5, 6, 7, 8});
  stream.words.insert(stream.words.end(), second.begin(), second.end());
  stream.next(5);
  stream.next(5);
  tWaveformReaderF32 reader(4, new tScriptedWordReader(stream.log), new tFloat32WordFilter, 0.0);
  double values[10] = {};
  tStatus2 status;
  EXPECT_EQ(reader.read(values, 10, 100, status), 4u);
  // Five words, not eleven. Asking for the full array size would eat into the second record and
  // shift every later sample.
  EXPECT_EQ(stream.log->requests[0].count, 5u);
  EXPECT_EQ(reader.read(values, 10, 100, status), 4u);
  EXPECT_EQ(values[0], 5.0);
  EXPECT_EQ(values[3], 8.0);
  EXPECT_EQ(status.code, 0);
}

TEST(WaveformReaderF32, SamplesBeyondTheLimitAreReplaced) {
  // Runs once with a clean status and once with a warning already set. The positive code 77 does
  // not stop the read.
  for (int32_t initial : {0, 77}) {
    tStream stream;
    stream.words = f32Record({1, -11, 10.5f, 3});
    stream.next(5);
    tWaveformReaderF32 reader(4, new tScriptedWordReader(stream.log), new tFloat32WordFilter, 10.5);
    double values[4] = {};
    tStatus2 status;
    if (initial != 0) status.setCode(initial, "test", "x", 1);
    EXPECT_EQ(reader.read(values, 4, 100, status), 4u);
    // The bit patterns are compared because a NaN is unequal to itself. The sample -11 shows that
    // the limit applies to the magnitude.
    EXPECT_EQ(std::bit_cast<uint64_t>(values[1]), kNotANumberBits);
    EXPECT_EQ(values[2], 10.5) << "the limit itself is inside";
    EXPECT_EQ(status.code, initial == 0 ? kOverRangeWarning : initial) << "the warning only enters a clean status";
  }
}

struct tI16Record {
  float gain;
  float offset;
  std::vector<int16_t> samples;  // P samples; odd P gets a padding high half first
};

// Lays out gain, offset, the samples two to a word with the earlier one in the high half, and the
// status word. Five samples take three sample words: padding and 1, -2 and 3, -4 and 5.
std::vector<uint32_t> i16Words(const tI16Record& r) {
  std::vector<uint32_t> words{floatWord(r.gain), floatWord(r.offset)};
  std::vector<int16_t> halves = r.samples;
  // The padding comes first, so the first real sample sits in a low half. Its odd value would
  // stand out among the results if a reader delivered it.
  if (halves.size() % 2 == 1) halves.insert(halves.begin(), int16_t{0x7BAD});
  for (size_t i = 0; i < halves.size(); i += 2) {
    // The casts to uint16_t prevent sign extension. The pair 1, -2 becomes 0x0001FFFE, whereas a
    // plainly widened -2 would set all the upper bits and wipe out the 1.
    words.push_back((uint32_t{static_cast<uint16_t>(halves[i])} << 16) | static_cast<uint16_t>(halves[i + 1]));
  }
  words.push_back(kStatusWord);
  return words;
}

struct tI16Case {
  const char* name;
  std::vector<int16_t> samples;
  std::vector<uint32_t> pieces;         // read sizes
  std::vector<uint32_t> expectedWords;  // words asked for per read
};

// GoogleTest finds this overload through the namespace of tI16Case and prints the case name
// instead of raw bytes.
void PrintTo(const tI16Case& c, std::ostream* os) { *os << c.name; }

class WaveformReaderI16 : public ::testing::TestWithParam<tI16Case> {};

TEST_P(WaveformReaderI16, DeliversEverySampleScaledInOrder) {
  const tI16Case& c = GetParam();
  tStream stream;
  stream.words = i16Words({2.0f, 1.0f, c.samples});
  // Replies are queued by the expected sizes. A reader asking for other amounts is caught by the
  // request comparison below.
  for (uint32_t w : c.expectedWords) stream.next(w);
  const auto points = static_cast<uint32_t>(c.samples.size());
  tWaveformReaderI16 reader(points, new tScriptedWordReader(stream.log), new tInt16PairFilter, 0.0);
  std::vector<double> got;
  tStatus2 status;
  for (uint32_t piece : c.pieces) {
    // Prefilled with a value no scaled sample can take, so an element left unwritten is noticed.
    std::vector<double> values(piece, -999.0);
    const uint32_t n = reader.read(values.data(), piece, 100, status);
    EXPECT_EQ(n, piece);
    got.insert(got.end(), values.begin(), values.begin() + n);
  }
  ASSERT_EQ(stream.log->requests.size(), c.expectedWords.size());
  for (size_t i = 0; i < c.expectedWords.size(); ++i) EXPECT_EQ(stream.log->requests[i].count, c.expectedWords[i]);
  ASSERT_EQ(got.size(), c.samples.size());
  // Gain 2 and offset 1 turn the sample -2 into -3. Signs and order are checked along with the
  // scaling.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.samples[i] * 2.0 + 1.0) << "sample " << i;
  EXPECT_EQ(reader.position(), 0u);
  EXPECT_FALSE(reader.samplePending());
  EXPECT_EQ(stream.position, stream.words.size()) << "the record was read to its status word";
  EXPECT_EQ(status.code, 0);
}

// In the last case the first read takes gain, offset and one sample word, 3 words. The second is
// served from the pending half and asks for 0. The third needs a new word and the fourth again
// none. The sixth also has its sample pending but still asks for 1 word, the status word.
INSTANTIATE_TEST_SUITE_P(Pieces, WaveformReaderI16,
                         ::testing::Values(tI16Case{"P4_whole", {1, -2, 3, -4}, {4}, {5}},
                                           tI16Case{"P5_whole", {1, -2, 3, -4, 5}, {5}, {6}},
                                           tI16Case{"P4_1_3", {1, -2, 3, -4}, {1, 3}, {3, 2}},
                                           tI16Case{"P4_3_1", {1, -2, 3, -4}, {3, 1}, {4, 1}},
                                           tI16Case{"P5_1_4", {1, -2, 3, -4, 5}, {1, 4}, {3, 3}},
                                           tI16Case{"P5_2_3", {1, -2, 3, -4, 5}, {2, 3}, {4, 2}},
                                           tI16Case{"P5_2_2_1", {1, -2, 3, -4, 5}, {2, 2, 1}, {4, 1, 1}},
                                           tI16Case{"P6_1_1_1_1_1_1", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1},
                                                    {3, 0, 1, 0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveformReaderI16, ALargerArrayStopsAtTheWaveformsEnd) {
  tStream stream;
  stream.words = i16Words({1.0f, 0.0f, {7, 8, 9, 10}});
  // Every record brings its own gain and offset, so the second read has to take them again before
  // its first sample.
  const auto second = i16Words({1.0f, 0.0f, {11, 12, 13, 14}});
  stream.words.insert(stream.words.end(), second.begin(), second.end());
  stream.next(5);
  stream.next(5);
  tWaveformReaderI16 reader(4, new tScriptedWordReader(stream.log), new tInt16PairFilter, 0.0);
  double values[9] = {};
  tStatus2 status;
  EXPECT_EQ(reader.read(values, 9, 100, status), 4u);
  EXPECT_EQ(reader.read(values, 9, 100, status), 4u);
  EXPECT_EQ(values[0], 11.0);
  EXPECT_EQ(values[3], 14.0);
  EXPECT_EQ(status.code, 0);
}

TEST(WaveformReaderI16, LimitAndAvailableSamples) {
  tStream stream;
  stream.words = i16Words({1.0f, 0.0f, {3, -11, 10, 11}});
  stream.next(5);
  tWaveformReaderI16 reader(4, new tScriptedWordReader(stream.log), new tInt16PairFilter, 10.5);
  // The count is in words. Without gain, offset and status word, two sample words remain, which
  // hold four samples.
  stream.log->available = 5;
  tStatus2 status;
  uint32_t available = 0;
  // Asked before the first read, while the gain and offset words are still ahead in the stream.
  // The first output is not wanted here, and null is passed for it.
  reader.getAcqStatus(nullptr, &available, status);
  EXPECT_EQ(available, 4u) << "5 words: header, two sample words, status";
  double values[4] = {};
  EXPECT_EQ(reader.read(values, 4, 100, status), 4u);
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(std::bit_cast<uint64_t>(values[1]), kNotANumberBits);
  EXPECT_EQ(values[2], 10.0);
  EXPECT_EQ(std::bit_cast<uint64_t>(values[3]), kNotANumberBits);
  EXPECT_EQ(status.code, kOverRangeWarning);
}

TEST(WaveformReaders, ResetForwardAndOwnership) {
  auto log = std::make_shared<tWordReaderLog>();
  log->available = 6;
  {
    // The inner block ends the reader's life before the checks below. They can still read the log,
    // and its destroyed flag shows that the reader deletes the word reader it was given.
    tWaveformReaderF32 reader(5, new tScriptedWordReader(log), new tFloat32WordFilter, 0.0);
    tStatus2 status;
    uint32_t available = 0;
    reader.getAcqStatus(nullptr, &available, status);
    EXPECT_EQ(available, 5u) << "the status word is not a sample";
    reader.setBufferStreamID(9, status);
    reader.reset(status);
  }
  // Stream ID and reset must both be passed on to the word reader.
  EXPECT_EQ(log->bufferStreamID, 9u);
  EXPECT_EQ(log->resets, 1u);
  EXPECT_TRUE(log->destroyed);

  auto log2 = std::make_shared<tWordReaderLog>();
  tWaveformReaderI16 reader(4, new tScriptedWordReader(log2), new tInt16PairFilter, 0.0);
  double value = 0;
  tStatus2 status;
  // Unlike a read served from a pending half, which still issues a request for 0 words, a read of
  // zero samples issues no request at all.
  EXPECT_EQ(reader.read(&value, 0, 100, status), 0u);
  EXPECT_TRUE(log2->requests.empty()) << "a read of nothing takes no words";
}

}  // namespace
