#include "testSeam.h"

#include <deque>
#include <mutex>

#include "gel/familySeam.h"

namespace geltest {

namespace {

struct tAnswer {
  ViStatus result;
  ViReal64 value;
};

struct tSeam {
  std::mutex mutex;
  std::deque<tAnswer> answers;
  std::vector<tTimeRead> reads;
};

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
  return seam().reads;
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
  s.reads.push_back({attributeId, channelName != nullptr ? channelName : ""});
  geltest::tAnswer answer{0, 0.0};
  if (!s.answers.empty()) {
    answer = s.answers.front();
    if (s.answers.size() > 1) s.answers.pop_front();
  }
  *value = answer.value;
  return answer.result;
}

}  // namespace nQXDMM220
