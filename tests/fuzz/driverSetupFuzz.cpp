// Arbitrary text through every entry point of the driver-setup parser and
// the plug-in's option object: the extraction and both language splits of an
// option string, strict and non-strict parses with every getter, and both
// parses of the option object. No remainder may outgrow its input, and a
// strict success written again as "tag:value;" must parse to the same values.
// The first byte chooses the strictness and the tag set.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverSetupOptions.h"
#include "qxerr/Status.h"
#include "qxslid/DriverSetupParser.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kTags[] = {"Model",   "BoardType", "Bus",    "DebugSession", "AutoCloseBehavior", "Priority",
                                 "Token0",  "Token1",    "Token2", "Token3",       "Language",          "Simulate"};

void registerTags(qxslid::DriverSetupParser& parser, uint8_t selector, qxerr::Status& status) {
  for (size_t i = 0; i < std::size(kTags); ++i) {
    if ((selector >> (i % 7)) & 1 || i < 2) parser.addTag(kTags[i], status);
  }
}

// A status ready for the next call: no code and an empty detail. The detail
// buffer stays, so a read that fails fills it again instead of allocating a
// new one.
void clear(qxerr::Status& status) {
  status.code = 0;
  if (status.detail != nullptr) status.resetDetail(nullptr);
}

void readEverything(qxslid::DriverSetupParser& parser) {
  // The reads of unregistered tags fail by the dozen per input: statuses
  // that live for the whole run keep the fuzzer's time on the parser, not on
  // the allocator giving each failure a fresh detail buffer.
  static qxerr::Status statuses[8];
  for (const char* tag : kTags) {
    for (qxerr::Status& status : statuses) clear(status);
    auto& [text, a, b, c, d, e, f, g] = statuses;
    char buffer[300];
    bool found = false;
    parser.getString(tag, buffer, sizeof buffer, found, text);
    int64_t i64 = 0;
    uint64_t u64 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    bool flag = false;
    parser.getInt64(tag, i64, found, a);
    parser.getUInt64(tag, u64, found, b);
    parser.getInt32(tag, i32, found, c);
    parser.getUInt32(tag, u32, found, d);
    parser.getBool(tag, flag, found, e);
    parser.getAutoCloseBehavior(tag, i32, found, f);
    parser.getCoexistenceBehavior(tag, i32, found, g);
  }
}

void splits(const char* text, size_t size) {
  qxslid::DriverSetupParser parser;
  qxerr::Status status;
  qxhtl::String extracted;
  parser.extractDriverSetup(text, extracted, status);
  if (!status.isError()) check(extracted.size() <= size);
  qxerr::Status split;
  qxhtl::String language;
  qxhtl::String remainder;
  parser.splitLanguage(text, language, &remainder, split);
  if (!split.isError()) check(remainder.size() <= size && language.size() <= size);
  char languageBuffer[qxslid::kLanguageBufferSize];
  char remainderBuffer[qxslid::kRemainderBufferSize];
  qxerr::Status buffers;
  parser.splitLanguageToBuffers(text, languageBuffer, remainderBuffer, buffers);
  if (!buffers.isError()) {
    check(std::strlen(languageBuffer) < qxslid::kLanguageBufferSize);
    check(std::strlen(remainderBuffer) <= size);
  }
}

void parses(const char* text, uint8_t selector) {
  bool strict = (selector & 0x80) != 0;
  qxslid::DriverSetupParser parser;
  qxerr::Status status;
  registerTags(parser, selector, status);
  parser.parse(text, strict, status);
  readEverything(parser);
  if (!strict || status.isError()) return;
  // Written again and parsed again, the values stay.
  std::string again;
  for (size_t i = 0; i < parser.tagCount(); ++i) {
    bool found = false;
    qxerr::Status read;
    parser.getString(parser.tagAt(i), nullptr, 0, found, read);
    if (!found) continue;
    again += parser.tagAt(i);
    again += ":";
    again += parser.valueAt(i);
    again += ";";
  }
  qxslid::DriverSetupParser second;
  qxerr::Status secondStatus;
  registerTags(second, selector, secondStatus);
  second.parseStrict(again.c_str(), secondStatus);
  check(!secondStatus.isError());
  for (const char* tag : kTags) {
    char first[600];
    char other[600];
    bool foundFirst = false;
    bool foundOther = false;
    qxerr::Status s1, s2;
    size_t n1 = parser.getString(tag, first, sizeof first, foundFirst, s1);
    size_t n2 = second.getString(tag, other, sizeof other, foundOther, s2);
    check(foundFirst == foundOther && s1.isError() == s2.isError());
    if (foundFirst && !s1.isError()) check(n1 == n2 && std::strcmp(first, other) == 0);
  }
}

void optionObject(const char* text) {
  qxdmmPAL::qxdmmDriverSetupOptions fromOptions(0);
  nQXMDBG100::tStatus2 status;
  fromOptions.parseOptionString(text, status);
  uint32_t tokens[4];
  fromOptions.getTokens(tokens, status);
  fromOptions.getPriority(status);
  fromOptions.getAutoCloseBehavior(status);
  qxstd::string model;
  fromOptions.getModel(model, status);
  qxdmmPAL::qxdmmDriverSetupOptions fromText(0);
  nQXMDBG100::tStatus2 textStatus;
  fromText.parseDriverSetupText(text, textStatus);
  qxstd::string board;
  fromText.getBoardType(board, textStatus);
  if (!textStatus.isFatal()) check(board.size() <= qxdmmPAL::kMaximumTextValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t selector = data[0];
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  text = text.c_str();  // up to the first NUL, as a C caller passes it
  splits(text.c_str(), text.size());
  parses(text.c_str(), selector);
  optionObject(text.c_str());
  return 0;
}
