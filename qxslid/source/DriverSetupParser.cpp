#include "qxslid/DriverSetupParser.h"

#include <cstring>
#include <new>
#include <utility>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/allocatorReports.h"
#include "qxneutral/asciiCase.h"
#include "qxrt/caselessCompare.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/parserStringUtils.h"

namespace qxslid {

namespace {

constexpr char kFile[] = "DriverSetupParser";
constexpr char kTranslator[] = "mxlator_qxDMM";
// Room for the tag sets callers register (eleven or twelve) in one block.
constexpr size_t kMinimumTagCapacity = 16;
// Room for the detail of a software fault of this file.
constexpr size_t kFaultDetailSize = 512;

// Source lines of the failures.
enum tLine : uint32_t {
  kLineEmptyTag = 70,
  kLineRepeatedRegistration = 76,
  kLineStrictWithoutTags = 120,
  kLineContainsEqual = 125,
  kLineNotParsed = 130,
  kLineRepeatedTag = 150,
  kLineInvalidTag = 156,
  kLineNotYetParsed = 190,
  kLineUnregistered = 196,
  kLineNotInteger = 240,
  kLineNotBoolean = 290,
  kLineAutoClose = 305,
  kLineCoexistence = 320,
};

bool isAscii(const char* begin, const char* end) {
  for (; begin != end; ++begin) {
    if (static_cast<unsigned char>(*begin) >= 0x80) return false;
  }
  return true;
}

// The code, where it was set and the translator block; false when the code
// was not taken or the detail could not be written whole.
bool setSoftwareFault(qxerr::Status& status, uint32_t line) {
  bool written = false;
  if (!status.setError(qxrt::kSoftwareFault,
                       tApalSourceLocation{kFile, line, qxrt::kComponent, qxrt::kSoftwareFaultConstant}, &written))
    return false;
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kTranslator, status);
  return written && writer.valid();
}

// The detail a software fault at one line always gets, written once; null
// when it could not be written whole.
class tFaultDetail {
 public:
  explicit tFaultDetail(uint32_t line) noexcept {
    qxerr::Status fault;
    if (setSoftwareFault(fault, line) && std::strlen(fault.detail) < sizeof _text)
      std::strcpy(_text, fault.detail);
  }
  const char* text() const noexcept { return _text[0] != '\0' ? _text : nullptr; }

 private:
  char _text[kFaultDetailSize] = {};
};

// Reads fail often (callers probe tags they may not have registered, or read
// after a parse that failed), and the detail of such a failure never changes:
// it is built once per fault and each failed read takes a copy of it. A
// status that grows its detail its own way gets it built in full. Each detail
// is made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
template <tLine kLine>
const tFaultDetail kReadFaultDetail(kLine);

template <tLine kLine>
void setReadFault(qxerr::Status& status) {
  const tFaultDetail& detail = kReadFaultDetail<kLine>;
  if (detail.text() == nullptr || status.resize != &qxerr::Status::defaultResize) {
    setSoftwareFault(status, kLine);
    return;
  }
  if (status.mergeCode(qxrt::kSoftwareFault)) status.resetDetail(detail.text());
}

// A failed conversion is replaced by the getter's own failure.
void replaceConversionFailure(qxerr::Status& status, uint32_t line, const char* usage, const char* value) {
  status.code = 0;
  status.resetDetail(nullptr);
  setBadOptionValue(status, kFile, line, nullptr, usage, value);
}

// `text` from `begin` up to and including the next `delimiter` (or to the
// end) removed.
bool removeThrough(qxhtl::String& text, size_t begin, char delimiter) {
  char* first = text.data() + begin;
  char* stop = text.data() + text.size();
  char* end = static_cast<char*>(std::memchr(first, delimiter, stop - first));
  text.erase(first, end != nullptr ? end + 1 : stop);
  return true;
}

// Where extractDriverSetup finds the driver-setup text in trimmed option
// text [first, last): its offsets, and the offset of its "DriverSetup" key
// (kNotFound when the whole text is the driver setup). False when there is
// none.
bool locateDriverSetup(const char* first, const char* last, size_t& key, size_t& begin, size_t& end) {
  key = kNotFound;
  if (std::memchr(first, '=', last - first) == nullptr) {
    begin = 0;
    end = static_cast<size_t>(last - first);
    return true;
  }
  size_t item = findCaseless(first, last, "DriverSetup");
  if (item == kNotFound) return false;
  const char* equal = static_cast<const char*>(std::memchr(first + item, '=', last - (first + item)));
  if (equal == nullptr || equal + 1 == last) return false;
  const char* stop = static_cast<const char*>(std::memchr(equal + 1, ',', last - (equal + 1)));
  key = item;
  begin = static_cast<size_t>(equal + 1 - first);
  end = static_cast<size_t>((stop != nullptr ? stop : last) - first);
  return true;
}

// The item of the driver-setup text [begin, end) whose tag is "Language",
// found by its tag: `tag` where the tag starts, `colon` its ":" and
// `itemEnd` the ";" that closes it (or `end`). False when no item has that
// tag.
bool findLanguageItem(const char* begin, const char* end, const char*& tag, const char*& colon, const char*& itemEnd) {
  static constexpr char kTag[] = "Language";
  for (const char* item = begin; item < end; item = itemEnd + 1) {
    itemEnd = static_cast<const char*>(std::memchr(item, ';', end - item));
    if (itemEnd == nullptr) itemEnd = end;
    colon = static_cast<const char*>(std::memchr(item, ':', itemEnd - item));
    const char* tagBegin = item;
    const char* tagEnd = colon != nullptr ? colon : itemEnd;
    trimView(tagBegin, tagEnd);
    if (colon != nullptr && utf8CaseInsensitiveCompare(tagBegin, tagEnd, kTag, kTag + sizeof kTag - 1) == 0) {
      tag = tagBegin;
      return true;
    }
    if (itemEnd == end) break;
  }
  return false;
}

}  // namespace

DriverSetupParser::~DriverSetupParser() {
  for (size_t i = 0; i < _count; ++i) _entries[i].~tEntry();
  memFree(_entries);
}

const char* DriverSetupParser::tagAt(size_t index) const noexcept {
  return index < _count ? _tags.c_str() + _entries[index].tagOffset : nullptr;
}

const char* DriverSetupParser::valueAt(size_t index) const noexcept {
  return index < _count ? _entries[index].value.c_str() : nullptr;
}

DriverSetupParser::tEntry* DriverSetupParser::find(const char* begin, const char* end) noexcept {
  bool ascii = isAscii(begin, end);
  size_t length = static_cast<size_t>(end - begin);
  for (size_t i = 0; i < _count; ++i) {
    const char* tag = _tags.c_str() + _entries[i].tagOffset;
    size_t tagLength = _entries[i].tagLength;
    // Two ASCII texts fold to themselves with A-Z lowered, one byte each.
    bool same = ascii && isAscii(tag, tag + tagLength)
                    ? tagLength == length && qxneutral::equalsAsciiCaseless(tag, begin, length)
                    : utf8CaseInsensitiveCompare(tag, tag + tagLength, begin, end) == 0;
    if (same) return &_entries[i];
  }
  return nullptr;
}

DriverSetupParser::tEntry* DriverSetupParser::append(const char* tag, size_t tagLength,
                                                     qxerr::Status& status) noexcept {
  if (_count == _capacity) {
    size_t grown = _capacity + _capacity / 2;
    size_t capacity = grown > kMinimumTagCapacity ? grown : kMinimumTagCapacity;
    auto* entries = static_cast<tEntry*>(memAllocate(capacity * sizeof(tEntry)));
    if (entries == nullptr) {
      reportAllocatorMemoryFull(status);
      return nullptr;
    }
    for (size_t i = 0; i < _count; ++i) {
      new (&entries[i]) tEntry{_entries[i].tagOffset, _entries[i].tagLength, std::move(_entries[i].value)};
      _entries[i].~tEntry();
    }
    memFree(_entries);
    _entries = entries;
    _capacity = capacity;
  }
  // The tag and its NUL go to the end of the tag texts (the tag may be one
  // of them: append reads it from where a growth moves it).
  static constexpr char kNul[1] = {'\0'};
  size_t offset = _tags.size();
  if (!_tags.append(tag, tag + tagLength, status)) return nullptr;
  if (!_tags.append(kNul, kNul + 1, status)) {
    _tags.erase(_tags.data() + offset, _tags.data() + _tags.size());
    return nullptr;
  }
  tEntry* entry = new (&_entries[_count]) tEntry{offset, tagLength, qxhtl::String()};
  ++_count;
  return entry;
}

void DriverSetupParser::addTag(const char* tag, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const char* begin = tag != nullptr ? tag : "";
  const char* end = begin + std::strlen(begin);
  trimView(begin, end);
  if (begin == end) {
    setSoftwareFault(status, kLineEmptyTag);
    return;
  }
  if (find(begin, end) != nullptr) {
    setSoftwareFault(status, kLineRepeatedRegistration);
    return;
  }
  append(begin, end - begin, status);
}

void DriverSetupParser::parseStrict(const char* text, qxerr::Status& status) noexcept { parse(text, true, status); }

void DriverSetupParser::parse(const char* text, bool strict, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String trimmed;
  const char* begin = text != nullptr ? text : "";
  if (!assignTrimmed(begin, begin + std::strlen(begin), trimmed, status)) return;
  if (trimmed.empty()) {
    _parsed = true;
    return;
  }
  if (strict && _count == 0) {
    setSoftwareFault(status, kLineStrictWithoutTags);
    return;
  }
  if (std::strchr(trimmed.c_str(), '=') != nullptr) {
    setBadOptionValue(status, kFile, kLineContainsEqual, "kSidlSetupContainsEqual", nullptr, nullptr);
    return;
  }
  if (std::strchr(trimmed.c_str(), ':') == nullptr) {
    setBadOptionValue(status, kFile, kLineNotParsed, "kSidlSetupNotParsed", nullptr, nullptr);
    return;
  }
  size_t position = 0;
  qxhtl::String tag;
  qxhtl::String value;
  while (position < trimmed.size()) {
    if (!nextToken(trimmed, position, ':', tag, status)) return;
    if (!nextToken(trimmed, position, ';', value, status)) {
      // A tag at the end of the text has no value.
      if (!status.isError()) setBadOptionValue(status, kFile, kLineNotParsed, nullptr, nullptr, nullptr);
      return;
    }
    tEntry* entry = find(tag.c_str(), tag.c_str() + tag.size());
    if (entry != nullptr && !entry->value.empty()) {
      setBadOptionValue(status, kFile, kLineRepeatedTag, nullptr, "kSidlRepeatedTag", tag.c_str());
      return;
    }
    if (entry == nullptr) {
      if (strict) {
        setBadOptionValue(status, kFile, kLineInvalidTag, nullptr, "kSidlInvalidTag", tag.c_str());
        return;
      }
      entry = append(tag.c_str(), tag.size(), status);
      if (entry == nullptr) return;
    }
    entry->value.swap(value);
  }
  _parsed = true;
}

DriverSetupParser::tEntry* DriverSetupParser::entryForRead(const char* tag, qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  if (!_parsed) {
    setReadFault<kLineNotYetParsed>(status);
    return nullptr;
  }
  const char* begin = tag != nullptr ? tag : "";
  const char* end = begin + std::strlen(begin);
  trimView(begin, end);
  tEntry* entry = find(begin, end);
  if (entry == nullptr) setReadFault<kLineUnregistered>(status);
  return entry;
}

const char* DriverSetupParser::valueForRead(const char* tag, bool& found, qxerr::Status& status) noexcept {
  found = false;
  tEntry* entry = entryForRead(tag, status);
  if (entry == nullptr || entry->value.empty()) return nullptr;
  found = true;
  return entry->value.c_str();
}

size_t DriverSetupParser::getString(const char* tag, char* buffer, size_t bufferSize, bool& found,
                                    qxerr::Status& status) noexcept {
  const char* value = valueForRead(tag, found, status);
  if (status.isError()) return 0;
  size_t length = value != nullptr ? std::strlen(value) : 0;
  if (length >= bufferSize || buffer == nullptr) return length + 1;
  std::memcpy(buffer, value != nullptr ? value : "", length);
  buffer[length] = '\0';
  return length;
}

void DriverSetupParser::getInt64(const char* tag, int64_t& value, bool& found, qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = 0;
  if (text != nullptr && !toInt64(text, value, status)) {
    replaceConversionFailure(status, kLineNotInteger, "kSidlNotInteger", text);
    value = 0;
  }
}

void DriverSetupParser::getUInt64(const char* tag, uint64_t& value, bool& found, qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = 0;
  if (text != nullptr && !toUInt64(text, value, status)) {
    replaceConversionFailure(status, kLineNotInteger, "kSidlNotInteger", text);
    value = 0;
  }
}

void DriverSetupParser::getInt32(const char* tag, int32_t& value, bool& found, qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = 0;
  if (text != nullptr && !toInt32(text, value, status)) {
    replaceConversionFailure(status, kLineNotInteger, "kSidlNotInteger", text);
    value = 0;
  }
}

void DriverSetupParser::getUInt32(const char* tag, uint32_t& value, bool& found, qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = 0;
  if (text != nullptr && !toUInt32(text, value, status)) {
    replaceConversionFailure(status, kLineNotInteger, "kSidlNotInteger", text);
    value = 0;
  }
}

void DriverSetupParser::getBool(const char* tag, bool& value, bool& found, qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = false;
  if (text != nullptr && !toBool(text, value, status)) {
    replaceConversionFailure(status, kLineNotBoolean, "kSidlNotBoolean", text);
    value = false;
  }
}

void DriverSetupParser::getAutoCloseBehavior(const char* tag, int32_t& value, bool& found,
                                             qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = kAutoCloseFromSameProcess;
  if (text == nullptr) return;
  if (equalsCaseless(text, "Never")) {
    value = kAutoCloseNever;
  } else if (equalsCaseless(text, "SameProcess")) {
    value = kAutoCloseFromSameProcess;
  } else if (equalsCaseless(text, "AnyProcess")) {
    value = kAutoCloseFromAnyProcess;
  } else {
    setBadOptionValue(status, kFile, kLineAutoClose, nullptr, "Invalid value for AutoCloseBehavior", text);
  }
}

void DriverSetupParser::getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                                               qxerr::Status& status) noexcept {
  const char* text = valueForRead(tag, found, status);
  if (status.isError()) return;
  value = kRespectAutoCloseBehavior;
  if (text == nullptr) return;
  if (equalsCaseless(text, "RespectAutoCloseBehavior")) {
    value = kRespectAutoCloseBehavior;
  } else if (equalsCaseless(text, "AllowSessionOverlapSameProcess")) {
    value = kAllowSessionOverlapSameProcess;
  } else {
    setBadOptionValue(status, kFile, kLineCoexistence, nullptr, "Invalid value for CoexistenceBehavior", text);
  }
}

void DriverSetupParser::extractDriverSetup(const char* options, qxhtl::String& text,
                                           qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String trimmed;
  const char* begin = options != nullptr ? options : "";
  if (!assignTrimmed(begin, begin + std::strlen(begin), trimmed, status)) return;
  text.clear();
  const char* first = trimmed.c_str();
  size_t key = kNotFound;
  size_t setupBegin = 0;
  size_t setupEnd = 0;
  if (!locateDriverSetup(first, first + trimmed.size(), key, setupBegin, setupEnd)) return;
  text.assign(first + setupBegin, first + setupEnd, status);
}

void DriverSetupParser::splitLanguage(const char* options, qxhtl::String& language, qxhtl::String* remainder,
                                      qxerr::Status& status) noexcept {
  if (status.isError()) return;
  language.clear();
  if (options == nullptr) {
    if (remainder != nullptr) remainder->clear();
    return;
  }
  qxhtl::String trimmedOptions;
  if (!assignTrimmed(options, options + std::strlen(options), trimmedOptions, status)) return;
  const char* first = trimmedOptions.c_str();
  size_t key = kNotFound;
  size_t setupBegin = 0;
  size_t setupEnd = 0;
  const char* tag = nullptr;
  const char* colon = nullptr;
  const char* itemEnd = nullptr;
  const char* begin = first;
  const char* end = first;
  if (locateDriverSetup(first, first + trimmedOptions.size(), key, setupBegin, setupEnd)) {
    begin = first + setupBegin;
    end = first + setupEnd;
    trimView(begin, end);
  }
  // A ":" that ends the driver setup gives no value.
  if (!findLanguageItem(begin, end, tag, colon, itemEnd) || colon + 1 == end) {
    if (remainder != nullptr) remainder->swap(trimmedOptions);
    return;
  }
  if (!assignTrimmed(colon + 1, itemEnd, language, status)) return;
  if (remainder == nullptr) return;

  if (tag == begin && (itemEnd == end || itemEnd + 1 == end)) {
    // The language is the whole driver setup: its item goes with its ",".
    removeThrough(trimmedOptions, key != kNotFound ? key : 0, ',');
  } else {
    // The item goes with the ";" that closes it.
    char* data = trimmedOptions.data();
    trimmedOptions.erase(data + (tag - first), data + ((itemEnd < end ? itemEnd + 1 : end) - first));
  }
  remainder->swap(trimmedOptions);
}

void DriverSetupParser::splitLanguageToBuffers(const char* options, char* language, char* remainder,
                                               qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String languageText;
  qxhtl::String remainderText;
  splitLanguage(options, languageText, remainder != nullptr ? &remainderText : nullptr, status);
  if (status.isError()) return;
  auto copyCut = [](char* out, size_t size, const qxhtl::String& text) {
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.c_str(), length);
    out[length] = '\0';
  };
  if (language != nullptr) copyCut(language, kLanguageBufferSize, languageText);
  if (remainder != nullptr) copyCut(remainder, kRemainderBufferSize, remainderText);
}

}  // namespace qxslid
