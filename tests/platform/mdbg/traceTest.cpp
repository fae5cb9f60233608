/*
 * Tests the trace stream, which builds a line from chained put calls and delivers it to a sink
 * when endl is called. A prefix sets the component, file, line, level and block type of the line
 * being built. Captures act as the sink in the simple tests, and a hand-written sink serves the
 * threading test. Without a sink the stream discards text, and with several writers it must keep
 * their unfinished lines apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qxmdbg/tTrace.h"
#include "qxmdbg/testing.h"

namespace {

using nQXMDBG100::iTraceable;
using nQXMDBG100::tTrace;
using nQXMDBG100::testing::tTraceCapture;

struct tCountingTraceable : iTraceable {
  int calls = 0;
  // Writes to the stream while an outer line is still being built, so its text must land inside
  // that line. The counter shows whether the stream asked for the text at all.
  void trace(tTrace& t) override {
    ++calls;
    t.put("inner ").put(7);
  }
};

TEST(Trace, CapturesPrefixesAndTextLineByLine) {
  tTrace& trace = tTrace::getInstance();
  tTraceCapture capture;
  tCountingTraceable object;
  trace.put("tScanListEntryV31A:").endl();
  trace.putPrefix("qxslgen22u", 0, "source/ScanListEntry/tScanListEntryV31A", 214, 102, 1).put("{").endl();
  trace.putPrefix("qxsldu", 0x1650C039, "source/driver/tDriverClient", 88, 0).put("a = ").put(object).put(" b").endl();
  // The value 0.5 printed with %9.7f is 0.5000000, exactly nine characters, so no padding appears.
  trace.putPrefix("qxslgen22u", 0, "source/x", 9, 102, 2).putf("} End %s %9.7f", "tScanListEntryV31A", 0.5).endl();

  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].component, "");
  EXPECT_EQ(lines[0].file, "");
  EXPECT_EQ(lines[0].text, "tScanListEntryV31A:");
  EXPECT_EQ(lines[1].component, "qxslgen22u");
  EXPECT_EQ(lines[1].file, "source/ScanListEntry/tScanListEntryV31A");
  EXPECT_EQ(lines[1].line, 214u);
  EXPECT_EQ(lines[1].level, 102);
  EXPECT_EQ(lines[1].blockType, 1);
  EXPECT_EQ(lines[1].text, "{");
  // The five-argument form takes the default level.
  EXPECT_EQ(lines[2].component, "qxsldu");
  EXPECT_EQ(lines[2].version, 0x1650C039u);
  EXPECT_EQ(lines[2].level, tTrace::kDefaultLevel);
  EXPECT_EQ(lines[2].blockType, 0);
  EXPECT_EQ(lines[2].text, "a = inner 7 b");
  EXPECT_EQ(object.calls, 1);
  EXPECT_EQ(lines[3].blockType, 2);
  EXPECT_EQ(lines[3].text, "} End tScanListEntryV31A 0.5000000");
}

TEST(Trace, IntegersInEachRadix) {
  struct tCase {
    const char* what;
    void (*put)(tTrace&);
    const char* expected;
  };
  // Negative numbers are written as a sign and a magnitude in each radix, so -255 in hex is -0xFF
  // and not a two's complement pattern. The magnitude of INT64_MIN does not fit in an int64_t,
  // which makes it a case of its own. Only hex gets a prefix, and a uint8_t is printed as a
  // number, not as a character.
  const tCase cases[] = {
      {"decimal", [](tTrace& t) { t.put(1234); }, "1234"},
      {"negative decimal", [](tTrace& t) { t.put(-42); }, "-42"},
      {"hex upper case", [](tTrace& t) { t.put(0xBFFA4000u, 16); }, "0xBFFA4000"},
      {"hex zero", [](tTrace& t) { t.put(0, 16); }, "0x0"},
      {"negative hex", [](tTrace& t) { t.put(-255, 16); }, "-0xFF"},
      {"int64 min", [](tTrace& t) { t.put(INT64_MIN); }, "-9223372036854775808"},
      {"uint64 max hex", [](tTrace& t) { t.put(UINT64_MAX, 16); }, "0xFFFFFFFFFFFFFFFF"},
      {"binary", [](tTrace& t) { t.put(uint8_t{5}, 2); }, "101"},
      {"radix 36", [](tTrace& t) { t.put(35, 36); }, "Z"},
      {"bad radix is decimal", [](tTrace& t) { t.put(12, 1); }, "12"},
      {"int16", [](tTrace& t) { t.put(int16_t{-1}, 16); }, "-0x1"},
  };
  tTrace& trace = tTrace::getInstance();
  tTraceCapture capture;
  for (const auto& c : cases) {
    c.put(trace);
    trace.endl();
  }
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].text, cases[i].expected) << cases[i].what;
}

TEST(Trace, WithoutASinkNothingIsFormattedOrDelivered) {
  tTrace stream;
  EXPECT_FALSE(stream.enabled());
  tCountingTraceable object;
  // A complete line is sent into a stream that has no sink. The object must not be asked for its
  // text, which keeps disabled tracing cheap.
  stream.putPrefix("c", 0, "f", 1, 0).put("lost ").put(object).endl();
  EXPECT_EQ(object.calls, 0);

  // A half-built line does not leak into the first line after a sink appears.
  tTraceCapture capture(stream);
  stream.put("line").endl();
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "line");
  EXPECT_EQ(lines[0].component, "");
}

// The sink is deliberately unsynchronised: the stream alone must keep two
// deliveries from overlapping, and each thread's line must arrive whole.
struct tRawSink {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::pair<std::string, std::string>> lines;  // component, text

  static void deliver(void* user, const nQXMDBG100::tTraceRecord& record) {
    auto* self = static_cast<tRawSink*>(user);
    // fetch_add returns the value before the increment, so anything but 0 means that another
    // delivery is still running.
    if (self->inside.fetch_add(1) != 0) self->overlapped = true;
    // Gives the other thread a chance to enter during a delivery, which makes a missing lock
    // easier to notice.
    std::this_thread::yield();
    self->lines.emplace_back(record.component, record.text);
    self->inside.fetch_sub(1);
  }
};

TEST(Trace, LinesOfTwoThreadsNeverInterleave) {
  tTrace stream;
  tRawSink sink;
  stream.setSink(&tRawSink::deliver, &sink);
  constexpr int kLines = 300;
  std::atomic<bool> go{false};
  auto writer = [&](const char* name) {
    while (!go.load()) std::this_thread::yield();
    // Both threads wait for the flag before this loop, so that neither finishes its lines before
    // the other has started.
    for (int i = 0; i < kLines; ++i) {
      stream.putPrefix(name, 0, name, static_cast<uint32_t>(i), 0);
      // Each line is put together from 24 separate calls, so the two threads can alternate within
      // a line. The stream has to collect the parts per thread until endl.
      for (int part = 0; part < 8; ++part) stream.put(name).put("-").put(part);
      stream.endl();
    }
  };
  std::thread a(writer, "alpha");
  std::thread b(writer, "beta");
  go = true;
  a.join();
  b.join();
  // Detaches the sink while it still exists. It was declared after the stream and is therefore
  // destroyed first.
  stream.setSink(nullptr, nullptr);

  auto expected = [](const std::string& name) {
    std::string text;
    for (int part = 0; part < 8; ++part) text += name + "-" + std::to_string(part);
    return text;
  };
  EXPECT_FALSE(sink.overlapped);
  ASSERT_EQ(sink.lines.size(), 2u * kLines);
  // The order of the 600 lines is open, so each text is compared with the one its own component
  // should have produced, such as alpha-0alpha-1 and so on up to alpha-7.
  for (const auto& [component, text] : sink.lines) EXPECT_EQ(text, expected(component));
}

}  // namespace
