#include "testSeam.h"

#include <mutex>

#include "gel/familySeam.h"
#include "qxpalu/standin.h"

namespace geltest {

namespace {

struct tAnswer {
  ViStatus result;
  ViReal64 value;
};

// Kept on malloc: the sweeps refuse the platform allocator's blocks to the
// code under test, not to the test's own records.
struct tRead {
  ViAttr attribute;
  qxpalu_standin::tText channel;
};

struct tSeam {
  std::mutex mutex;
  qxpalu_standin::tVector<tAnswer> answers;
  qxpalu_standin::tVector<tRead> reads;
};

// An ordinary static: nothing reads the seam once the tests end, and a test
// library that carries it frees it when it is unloaded.
tSeam& seam() {
  static tSeam s;
  return s;
}

}  // namespace

void scriptTimeRead(ViStatus result, ViReal64 value) {
  std::lock_guard<std::mutex> lock(seam().mutex);
  seam().answers.push_back({result, value});
}

std::vector<tTimeRead> timeReads() {
  std::lock_guard<std::mutex> lock(seam().mutex);
  std::vector<tTimeRead> reads;
  for (const tRead& r : seam().reads) reads.push_back({r.attribute, std::string(r.channel.c_str())});
  return reads;
}

void resetSeam() {
  std::lock_guard<std::mutex> lock(seam().mutex);
  seam().answers.clear();
  seam().reads.clear();
}

}  // namespace geltest

namespace nQXDMM220 {

ViStatus timeAttributeReadCallback(ViSession, ViSession, ViConstString channelName, ViAttr attributeId,
                                   ViReal64* value) {
  geltest::tSeam& s = geltest::seam();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reads.push_back({attributeId, qxpalu_standin::tText(channelName != nullptr ? channelName : "")});
  geltest::tAnswer answer{0, 0.0};
  if (!s.answers.empty()) {
    answer = s.answers.front();
    if (s.answers.size() > 1) s.answers.erase(s.answers.begin());
  }
  *value = answer.value;
  return answer.result;
}

}  // namespace nQXDMM220
